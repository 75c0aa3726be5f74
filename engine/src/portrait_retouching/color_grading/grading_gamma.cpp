#include "portrait_retouching/color_grading/grading_gamma.h"

namespace engine {

GammaTable::GammaTable(float exponent) : exponent_(exponent) {
  const long double p = exponent;
  for (std::uint32_t i = 0; i < segments_.size(); ++i) {
    const long double center = segment_center(i);
    // The k-th coefficient: p (p - 1) ... (p - k + 1) / k! * center^(p - k).
    long double falling = 1.0L;
    for (int k = 0; k < 5; ++k) {
      segments_[i][k] = static_cast<double>(falling * std::pow(center, p - k));
      falling *= (p - k) / (k + 1);
    }
  }
  // Entries 0 and 255 (subnormals, infinities, NaNs) are never read.
  for (std::size_t biased = 1; biased < 255; ++biased) {
    exponent_powers_[biased] = static_cast<double>(std::exp2((static_cast<long double>(biased) - 127.0L) * p));
  }
}

const GammaTable& grading_encode_table() {
  static const GammaTable table(0.5555556f);
  return table;
}

const GammaTable& grading_decode_table() {
  static const GammaTable table(1.8f);
  return table;
}

}  // namespace engine
