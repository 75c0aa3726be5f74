/*
 * Finds a scale's place among the zoom steps by binary search and moves one step from it.
 */
#include "jigsaw/data/jigsaw_zoom_steps.h"

#include <algorithm>
#include <cmath>

int jigsawFindScaleIndex(int scale) {
  // lower_bound gives the first step not below the scale: 110 finds 125 at index 8 and falls back
  // to 7, the step 100.
  const auto first = std::lower_bound(kJigsawZoomSteps.begin(), kJigsawZoomSteps.end(), scale);
  if (first == kJigsawZoomSteps.end()) return int(kJigsawZoomSteps.size()) - 1;
  const int k = int(first - kJigsawZoomSteps.begin());
  if (*first == scale) return k;
  return k > 0 ? k - 1 : 0;
}

std::optional<int> jigsawScrolledScale(double scale, double delta) {
  if (!std::isfinite(delta) || delta == 0 || !std::isfinite(scale)) return std::nullopt;
  const int i = jigsawFindScaleIndex(int(scale));
  const int last = int(kJigsawZoomSteps.size()) - 1;
  if (delta < 0 && i < last) return kJigsawZoomSteps[size_t(i + 1)];
  if (delta > 0 && i > 0) return kJigsawZoomSteps[size_t(i - 1)];
  return std::nullopt;
}
