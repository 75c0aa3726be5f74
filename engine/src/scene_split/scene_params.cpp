/*
 * Maps the user's sensitivity to the internal parameter t, and t to cluster sizes and cosine
 * thresholds; a higher t means smaller minimum clusters and stricter merging.
 */
#include "scene_split/scene_params.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

double bounded_t(double t) { return std::min(std::max(t, 0.35), 0.75); }

}  // namespace

SceneSensitivity normalise_scene_sensitivity(double sensitivity) {
  // NaN and infinity fall back to the middle, 0.5, which gives t = 0.55.
  const double s = std::isfinite(sensitivity) ? std::min(std::max(sensitivity, 0.0), 1.0) : 0.5;
  return {s, s * 0.4 + 0.35};
}

// At t = 0.55, v is 0.5 and f is 5, giving sizes 5 and 2; at 0.35 they are 8 and 4. Fewer photos
// lower the first size, but never below 2.
SceneHdbscanSizes scene_hdbscan_sizes(double t, size_t n) {
  const double v = (0.75 - bounded_t(t)) / 0.4;
  const double f = v * 6.0 + 2.0;
  const auto rounded = static_cast<size_t>(std::round(f));
  size_t mcs = rounded < 3 ? 2 : rounded;
  mcs = std::min(mcs, std::max<size_t>(n, 1));
  mcs = std::min<size_t>(mcs, 8);
  if (mcs < 3) mcs = 2;
  const size_t half = mcs / 2;
  return {mcs, half >= 3 ? half : 2};
}

SceneMergeThresholds scene_merge_thresholds(double t) {
  const double u = (bounded_t(t) - 0.35) / 0.4;
  return {static_cast<float>(u * (0.93 - 0.78) + 0.78), static_cast<float>(u * (0.70 - 0.55) + 0.55)};
}

}  // namespace engine
