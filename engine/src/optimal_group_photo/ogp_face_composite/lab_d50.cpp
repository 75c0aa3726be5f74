#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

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
  std::array<uint8_t, 3> out{};
  for (size_t c = 0; c < 3; ++c) out[c] = lab_byte(srgb_encode(linear[c]));
  return out;
}

}  // namespace engine
