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

// First guesses of cube roots: entry r · kCbrtParts + i is the cube root of 2^r · (1 + (i + 0.5) / kCbrtParts),
// within 0.07 % of the root of any mantissa in that part.
constexpr size_t kCbrtParts = 256;
using CbrtGuesses = std::array<float, 3 * kCbrtParts>;

CbrtGuesses cbrt_guess_values() {
  CbrtGuesses values{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t i = 0; i < kCbrtParts; ++i) {
      const double mantissa = 1.0 + (static_cast<double>(i) + 0.5) / static_cast<double>(kCbrtParts);
      values[r * kCbrtParts + i] = static_cast<float>(std::cbrt(std::ldexp(mantissa, static_cast<int>(r))));
    }
  }
  return values;
}

// The cube root of a positive normal finite float: with x = m · 2^(3q + r), the guess for m · 2^r scaled by
// 2^q, then one Halley step in double, which cubes the guess's error far below a float's last place. Within one
// unit in the last place of std::cbrt, at a fraction of its cost and latency; it runs once a pixel per channel.
float positive_cbrt(const CbrtGuesses& guesses, float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const uint32_t exponent = (bits >> 23) + 2;  // the power of two is exponent − 129 = 3q + r
  const int64_t q = static_cast<int64_t>(exponent / 3) - 43;
  const double scale = std::bit_cast<double>(static_cast<uint64_t>(q + 1023) << 52);
  const double y = guesses[(exponent % 3) * kCbrtParts + ((bits >> 15) & (kCbrtParts - 1))] * scale;
  const double v = x, y3 = y * y * y;
  return static_cast<float>(y * (y3 + 2.0 * v) / (2.0 * y3 + v));
}

// Past the threshold t is positive and normal; infinity and NaN keep std::cbrt's answers.
float lab_f(const CbrtGuesses& guesses, float t) {
  if (!(t > 0.008856452f)) return t / 0.12841856f + 0.13793103f;
  return t < 3.0e38f ? positive_cbrt(guesses, t) : std::cbrt(t);
}

float lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

uint8_t lab_byte(float v) {
  const float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// The linear value of every byte, with the same formula.
std::array<float, 256> linear_byte_values() {
  std::array<float, 256> values{};
  for (size_t v = 0; v < values.size(); ++v) values[v] = srgb_decode(float(v) * 0.003921569f);
  return values;
}

// The byte of a linear sRGB value, lab_byte(srgb_encode(v)), which steps up 255 times between 0 and 1. The
// least float reaching each step is found once by bisection over the float bit patterns (ordered as integers
// for non-negative floats), with the same formula, so a lookup is a few comparisons in place of a pow and gives
// the same byte for every float, NaN (no step reached) included.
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

std::array<float, 256> encode_step_values() {
  std::array<float, 256> values{};  // values[k] is where byte k starts; values[0] is never read
  for (int k = 1; k < 256; ++k) values[size_t(k)] = least_linear_reaching(k);
  return values;
}

// The byte as the bisection over the steps finds it; the tables below are built with it.
uint8_t byte_by_bisection(const std::array<float, 256>& steps, float linear) {
  size_t byte = 0;
  for (size_t step = 128; step > 0; step /= 2) {
    if (steps[byte + step] <= linear) byte += step;
  }
  return static_cast<uint8_t>(byte);
}

// The steps narrowed down by a table over 0..1 in kEncodeBuckets equal parts: entry i is the byte of
// i / kEncodeBuckets (exact, a power of two). A part is narrower than the narrowest step (1 / (255 · 12.92), where
// the curve is steepest), so it holds at most one step's start and the byte is the entry or the next one.
constexpr size_t kEncodeBuckets = 4096;

// Everything a conversion reads, built once, so a pixel pays for one guard in place of one per table or matrix.
struct LabTables {
  std::array<float, 256> linear_of_byte;
  CbrtGuesses cbrt_guesses;
  Matrix3f srgb_to_prophoto, prophoto_to_xyz, xyz_to_prophoto, prophoto_to_srgb;
  std::array<float, 256> steps;
  std::array<uint8_t, kEncodeBuckets> first_byte;
};

const LabTables& lab_tables() {
  static const LabTables tables = [] {
    LabTables t{linear_byte_values(),         cbrt_guess_values(),       srgb_to_prophoto_matrix(),
                prophoto_to_xyz_d50_matrix(), xyz_d50_to_prophoto_matrix(), prophoto_to_srgb_matrix(),
                encode_step_values(),         {}};
    for (size_t i = 0; i < kEncodeBuckets; ++i) {
      t.first_byte[i] = byte_by_bisection(t.steps, static_cast<float>(i) / static_cast<float>(kEncodeBuckets));
    }
    return t;
  }();
  return tables;
}

// The same byte as the bisection for every float; values below the first step (NaN too) give 0.
uint8_t linear_to_encoded_byte(const LabTables& tables, float linear) {
  if (!(linear >= tables.steps[1])) return 0;
  if (linear >= tables.steps[255]) return 255;
  // Here 0 < linear < steps[255] <= 1, so the part is below kEncodeBuckets and the byte below 255.
  const size_t byte = tables.first_byte[static_cast<size_t>(linear * static_cast<float>(kEncodeBuckets))];
  return static_cast<uint8_t>(byte + (tables.steps[byte + 1] <= linear ? 1 : 0));
}

}  // namespace

LabD50 srgb8_to_lab_d50(const uint8_t* rgb) {
  const LabTables& t = lab_tables();
  const Rgb3f linear{t.linear_of_byte[rgb[0]], t.linear_of_byte[rgb[1]], t.linear_of_byte[rgb[2]]};
  const Rgb3f xyz = lab_matrix_apply(t.prophoto_to_xyz, lab_matrix_apply(t.srgb_to_prophoto, linear));
  const float fx = lab_f(t.cbrt_guesses, non_negative(xyz[0] / kD50WhiteX));
  const float fy = lab_f(t.cbrt_guesses, non_negative(xyz[1]));
  const float fz = lab_f(t.cbrt_guesses, non_negative(xyz[2] / kD50WhiteZ));
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::array<uint8_t, 3> lab_d50_to_srgb8(LabD50 lab) {
  const LabTables& t = lab_tables();
  const float fy = (lab.l + 16.0f) / 116.0f;
  const float fx = fy + lab.a / 500.0f;
  const float fz = fy - lab.b / 200.0f;
  const Rgb3f xyz{lab_f_inverse(fx) * kD50WhiteX, lab_f_inverse(fy), lab_f_inverse(fz) * kD50WhiteZ};
  Rgb3f prophoto = lab_matrix_apply(t.xyz_to_prophoto, xyz);
  for (float& v : prophoto) v = non_negative(v);
  const Rgb3f linear = lab_matrix_apply(t.prophoto_to_srgb, prophoto);
  return {linear_to_encoded_byte(t, linear[0]), linear_to_encoded_byte(t, linear[1]),
          linear_to_encoded_byte(t, linear[2])};
}

}  // namespace engine
