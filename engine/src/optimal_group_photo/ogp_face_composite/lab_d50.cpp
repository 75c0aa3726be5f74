#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

#include <bit>
#include <cmath>

#include "image/working_rgb.h"

namespace engine {
namespace {

constexpr float kD50WhiteX = 0.96422f;
constexpr float kD50WhiteZ = 0.82521f;

Rgb3f lab_matrix_apply(const Matrix3f& m, Rgb3f v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

float lab_f(float t) { return t > 0.008856452f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f; }

float lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

uint8_t lab_byte(float v) {
  const float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// The linear value of every byte, computed once with the same formula.
const std::array<float, 256>& linear_of_byte() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (size_t v = 0; v < values.size(); ++v) values[v] = srgb_decode(float(v) * 0.003921569f);
    return values;
  }();
  return table;
}

// The byte of a linear sRGB value, lab_byte(srgb_encode(v)), which steps up 255 times between 0 and 1. The
// least float reaching each step is found once by bisection over the float bit patterns (ordered as integers
// for non-negative floats), with the same formula, so a lookup is 8 comparisons in place of a pow and gives the
// same byte for every float, NaN (no step reached) included.
uint8_t encoded_byte_of(float linear) { return lab_byte(srgb_encode(linear)); }

float least_linear_reaching(int byte) {
  uint32_t lo = 0, hi = std::bit_cast<uint32_t>(1.0f);  // byte(lo) < byte ≤ byte(hi)
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (encoded_byte_of(std::bit_cast<float>(mid)) >= byte) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return std::bit_cast<float>(hi);
}

const std::array<float, 256>& encode_steps() {
  static const std::array<float, 256> steps = [] {
    std::array<float, 256> values{};  // values[k] is where byte k starts; values[0] is never read
    for (int k = 1; k < 256; ++k) values[size_t(k)] = least_linear_reaching(k);
    return values;
  }();
  return steps;
}

uint8_t linear_to_encoded_byte(const std::array<float, 256>& steps, float linear) {
  size_t byte = 0;
  for (size_t step = 128; step > 0; step /= 2) {
    if (steps[byte + step] <= linear) byte += step;
  }
  return static_cast<uint8_t>(byte);
}

}  // namespace

LabD50 srgb8_to_lab_d50(const uint8_t* rgb) {
  const std::array<float, 256>& linear_table = linear_of_byte();
  const Rgb3f linear{linear_table[rgb[0]], linear_table[rgb[1]], linear_table[rgb[2]]};
  const Rgb3f xyz = lab_matrix_apply(prophoto_to_xyz_d50_matrix(), lab_matrix_apply(srgb_to_prophoto_matrix(), linear));
  const float fx = lab_f(non_negative(xyz[0] / kD50WhiteX));
  const float fy = lab_f(non_negative(xyz[1]));
  const float fz = lab_f(non_negative(xyz[2] / kD50WhiteZ));
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::array<uint8_t, 3> lab_d50_to_srgb8(LabD50 lab) {
  const float fy = (lab.l + 16.0f) / 116.0f;
  const float fx = fy + lab.a / 500.0f;
  const float fz = fy - lab.b / 200.0f;
  const Rgb3f xyz{lab_f_inverse(fx) * kD50WhiteX, lab_f_inverse(fy), lab_f_inverse(fz) * kD50WhiteZ};
  Rgb3f prophoto = lab_matrix_apply(xyz_d50_to_prophoto_matrix(), xyz);
  for (float& v : prophoto) v = non_negative(v);
  const Rgb3f linear = lab_matrix_apply(prophoto_to_srgb_matrix(), prophoto);
  const std::array<float, 256>& steps = encode_steps();
  return {linear_to_encoded_byte(steps, linear[0]), linear_to_encoded_byte(steps, linear[1]),
          linear_to_encoded_byte(steps, linear[2])};
}

}  // namespace engine
