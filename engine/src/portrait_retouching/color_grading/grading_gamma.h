// A power function for one fixed exponent, by table: the grading's perceptual encoding and decoding run
// several times a pixel, where the library pow is the hot spot.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace engine {

// v^exponent for a positive v, rounded to float from a double within 1e-15 of the value relative to it:
// the nearest float to the true power but where that lies within 1e-15 of halfway between two floats.
// v = m * 2^e with m in [1, 2): m^exponent by a quartic on 256 segments of [1, 2), 2^(e * exponent) from
// a table. Subnormals, infinities and NaNs take the library pow.
class GammaTable {
 public:
  explicit GammaTable(float exponent);

  float operator()(float v) const {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t biased = bits >> kMantissaBits;
    if (biased - 1u >= 254u) return std::pow(v, exponent_);
    const std::uint32_t mantissa = bits & ((1u << kMantissaBits) - 1u);
    const std::uint32_t index = mantissa >> (kMantissaBits - kSegmentBits);
    const double m = std::bit_cast<float>(mantissa | 0x3f800000u);
    const double d = m - segment_center(index);
    const std::array<double, 5>& c = segments_[index];
    const double power = ((((c[4] * d + c[3]) * d + c[2]) * d + c[1]) * d + c[0]) * exponent_powers_[biased];
    return power > kFloatMax ? std::numeric_limits<float>::infinity() : static_cast<float>(power);
  }

  float exponent() const { return exponent_; }

  // out[i] = (*this)(in[i]) for i < count; `in` and `out` may be the same array. Eight values at a time
  // where the processor runs AVX2, each the float the call above gives.
  void power_row(const float* in, float* out, std::size_t count) const;
  // out[i] = in[i] > 0 ? (*this)(in[i]) : 0, a NaN giving 0, likewise.
  void positive_power_row(const float* in, float* out, std::size_t count) const;

 private:
  friend struct GammaTableLanes;

  static constexpr int kMantissaBits = 23;
  static constexpr int kSegmentBits = 8;
  static constexpr double kFloatMax = std::numeric_limits<float>::max();

  static double segment_center(std::uint32_t index) {
    return 1.0 + (static_cast<double>(index) + 0.5) / static_cast<double>(1u << kSegmentBits);
  }

  float exponent_;
  // The Taylor coefficients of m^exponent about each segment's centre.
  std::array<std::array<double, 5>, (1u << kSegmentBits)> segments_{};
  std::array<double, 256> exponent_powers_{};
};

// The shared, immutable tables for the grading's encoding exponent 1/1.8 and decoding exponent 1.8.
const GammaTable& grading_encode_table();
const GammaTable& grading_decode_table();

}  // namespace engine
