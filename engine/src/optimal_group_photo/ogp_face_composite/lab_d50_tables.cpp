#include "optimal_group_photo/ogp_face_composite/lab_d50_tables.h"

#include <bit>
#include <cmath>

namespace engine {
namespace {

std::array<float, 3 * kCbrtParts> cbrt_guess_values() {
  std::array<float, 3 * kCbrtParts> values{};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t i = 0; i < kCbrtParts; ++i) {
      const double mantissa = 1.0 + (static_cast<double>(i) + 0.5) / static_cast<double>(kCbrtParts);
      values[r * kCbrtParts + i] = static_cast<float>(std::cbrt(std::ldexp(mantissa, static_cast<int>(r))));
    }
  }
  return values;
}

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
  std::array<float, 256> values{};
  for (int k = 1; k < 256; ++k) values[size_t(k)] = least_linear_reaching(k);
  return values;
}

// The byte as the bisection over the steps finds it; the bucket table is built with it.
uint8_t byte_by_bisection(const std::array<float, 256>& steps, float linear) {
  size_t byte = 0;
  for (size_t step = 128; step > 0; step /= 2) {
    if (steps[byte + step] <= linear) byte += step;
  }
  return static_cast<uint8_t>(byte);
}

}  // namespace

const LabTables& lab_tables() {
  static const LabTables tables = [] {
    LabTables t{linear_byte_values(),         cbrt_guess_values(),          srgb_to_prophoto_matrix(),
                prophoto_to_xyz_d50_matrix(), xyz_d50_to_prophoto_matrix(), prophoto_to_srgb_matrix(),
                encode_step_values(),         {}};
    for (size_t i = 0; i < kEncodeBuckets; ++i) {
      t.first_byte[i] = byte_by_bisection(t.steps, static_cast<float>(i) / static_cast<float>(kEncodeBuckets));
    }
    return t;
  }();
  return tables;
}

}  // namespace engine
