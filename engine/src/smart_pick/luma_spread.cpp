/*
 * Sums up an image's tones as the mean and the values near its darkest and brightest 1 %.
 */
#include "smart_pick/luma_spread.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr double kTailShare = 0.01;

// The value below which `share` of the sorted values lie (nearest rank).
float percentile(std::vector<float>& values, double share) {
  // Needs a non-empty vector. For 1000 values and a share of 0.01 the rank is 9.99, rounded to 10.
  const auto last = static_cast<double>(values.size() - 1);
  const auto rank = static_cast<ptrdiff_t>(std::lround(share * last));
  std::nth_element(values.begin(), values.begin() + rank, values.end());
  return values[static_cast<size_t>(rank)];
}

}  // namespace

LumaSpread luma_spread(std::span<const float> luma) {
  if (luma.empty()) return {};
  double sum = 0;
  for (const float y : luma) sum += y;
  // A copy, because selecting a percentile reorders the values.
  std::vector<float> sorted(luma.begin(), luma.end());
  return {static_cast<float>(sum / static_cast<double>(luma.size())), percentile(sorted, kTailShare),
          percentile(sorted, 1.0 - kTailShare)};
}

}  // namespace engine
