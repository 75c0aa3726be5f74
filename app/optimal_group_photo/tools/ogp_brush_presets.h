// The brush presets the brush picker offers and the arithmetic of the sizes it shows: a diameter in preview
// pixels from a radius ratio, the word for a preset's edge and when a preset matches the current brush.
#pragma once

#include <QString>

#include <array>

#include "app_export.h"

struct OgpBrushPreset {
  double ratio = 0;     // brush radius as a fraction of the preview's short side
  double hardness = 0;  // 1 hard edge, 0 soft edge
};

// The slider ranges of the three brush settings.
inline constexpr double kOgpBrushRatioMin = 0.001;
inline constexpr double kOgpBrushRatioMax = 0.12;
inline constexpr double kOgpBrushOpacityMin = 0.05;

// Hard, soft and medium tips in four and two sizes.
APP_EXPORT const std::array<OgpBrushPreset, 10>& ogpBrushPresets();
// round(ratio × short side × 2), limited to 1 .. 100000.
APP_EXPORT int ogpBrushDiameterPx(double ratio, double previewShortSide);
// "硬边" from 0.99 up, "柔边" up to 0.01, else "中等".
APP_EXPORT QString ogpBrushEdgeWord(double hardness);
// The diameter, " px · " and the edge word.
APP_EXPORT QString ogpBrushPresetTooltip(const OgpBrushPreset& preset, double previewShortSide);
// Within 0.0001 of the ratio and 0.001 of the hardness.
APP_EXPORT bool ogpBrushPresetMatches(const OgpBrushPreset& preset, double ratio, double hardness);
// How much of a preset cell its tip fills: larger presets show larger tips (0.2 .. 0.95).
APP_EXPORT double ogpBrushPresetTipFraction(double ratio);
