// The preview's zoom steps and how the wheel and the trackpad move along them: one step per event.
#pragma once

#include <array>
#include <optional>

#include "app_export.h"

inline constexpr std::array<int, 16> kJigsawZoomSteps = {5,   10,  25,  33,  50,  65,  80,  100,
                                                         125, 150, 175, 200, 250, 300, 350, 400};

// The step equal to `scale`; else the step just below it (0 below the first step, 15 above the last).
APP_EXPORT int jigsawFindScaleIndex(int scale);
// The scale one wheel event leads to from `scale`: a negative delta zooms in, a positive one out; none at
// either end of the steps and for a delta of 0 or not a number.
APP_EXPORT std::optional<int> jigsawScrolledScale(double scale, double delta);
