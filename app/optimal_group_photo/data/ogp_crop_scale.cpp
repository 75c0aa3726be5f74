/*
 * Brings a crop scale into its bounds; a stored value passes through the clamp on either path of
 * normalisation.
 */
#include "optimal_group_photo/data/ogp_crop_scale.h"

#include <algorithm>

double ogpClampCropScale(double value) { return std::min(kOgpCropScaleMax, std::max(kOgpCropScaleMin, value)); }

double ogpCropScaleFromLegacyReplaceRange(double percent) {
  const double p = std::min(100.0, std::max(0.0, percent));
  return ogpClampCropScale(p / 100.0 * (kOgpCropScaleMax - kOgpCropScaleMin) + kOgpCropScaleMin);
}

double ogpNormalizeCropScale(std::optional<double> stored) {
  if (!stored) return kOgpCropScaleDefault;
  constexpr double kLegacyPercentAbove = 10;
  // 10 itself is clamped to 2.8, while 11 becomes 0.11 * 1.3 + 1.5 = 1.643.
  return *stored > kLegacyPercentAbove ? ogpCropScaleFromLegacyReplaceRange(*stored) : ogpClampCropScale(*stored);
}
