// The crop scale of a replaced face region ("replace range"): 1.5 to 2.8 times the face box.
#pragma once

#include <optional>

#include "app_export.h"

inline constexpr double kOgpCropScaleMin = 1.5;
inline constexpr double kOgpCropScaleMax = 2.8;
inline constexpr double kOgpCropScaleDefault = 2.3;

APP_EXPORT double ogpClampCropScale(double value);
// A stored percentage 0..100 of an older version mapped onto the range.
APP_EXPORT double ogpCropScaleFromLegacyReplaceRange(double percent);
// NULL reads the default; a value above 10 is a percentage of an older version and maps 0..100 onto the
// range; anything else is clamped into the range.
APP_EXPORT double ogpNormalizeCropScale(std::optional<double> stored);
