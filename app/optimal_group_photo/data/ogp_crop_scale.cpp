#include "optimal_group_photo/data/ogp_crop_scale.h"

#include <algorithm>

double ogpNormalizeCropScale(std::optional<double> stored) {
  if (!stored) return kOgpCropScaleDefault;
  constexpr double kLegacyPercentAbove = 10;
  double value = *stored;
  if (value > kLegacyPercentAbove) {
    const double percent = std::min(100.0, std::max(0.0, value));
    value = kOgpCropScaleMin + percent / 100.0 * (kOgpCropScaleMax - kOgpCropScaleMin);
  }
  return std::min(kOgpCropScaleMax, std::max(kOgpCropScaleMin, value));
}
