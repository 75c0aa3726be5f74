/*
 * Holds the fixed preset table and the pure functions that turn ratios and hardness into sizes,
 * words and matches.
 */
#include "optimal_group_photo/tools/ogp_brush_presets.h"

#include <algorithm>
#include <cmath>

const std::array<OgpBrushPreset, 10>& ogpBrushPresets() {
  static constexpr std::array<OgpBrushPreset, 10> kPresets{{{0.008, 1}, {0.02, 1}, {0.045, 1}, {0.08, 1},
                                                             {0.008, 0}, {0.02, 0}, {0.045, 0}, {0.08, 0},
                                                             {0.02, 0.5}, {0.045, 0.5}}};
  return kPresets;
}

int ogpBrushDiameterPx(double ratio, double previewShortSide) {
  const double px = std::round(ratio * previewShortSide * 2);
  // Checked before the clamp, because clamping leaves NaN as it is and converting that to int is
  // undefined.
  if (!std::isfinite(px)) return 1;
  return static_cast<int>(std::clamp(px, 1.0, 100000.0));
}

QString ogpBrushEdgeWord(double hardness) {
  if (hardness >= 0.99) return QStringLiteral("硬边");
  if (hardness > 0.01) return QStringLiteral("中等");
  return QStringLiteral("柔边");
}

QString ogpBrushPresetTooltip(const OgpBrushPreset& preset, double previewShortSide) {
  return QStringLiteral("%1 px · %2").arg(ogpBrushDiameterPx(preset.ratio, previewShortSide))
      .arg(ogpBrushEdgeWord(preset.hardness));
}

bool ogpBrushPresetMatches(const OgpBrushPreset& preset, double ratio, double hardness) {
  // The tolerances absorb small rounding differences yet are far narrower than the gaps between
  // presets, so at most one preset matches.
  return std::abs(preset.ratio - ratio) < 0.0001 && std::abs(preset.hardness - hardness) < 0.001;
}

double ogpBrushPresetTipFraction(double ratio) {
  const double t = (ratio - kOgpBrushRatioMin) / (kOgpBrushRatioMax - kOgpBrushRatioMin);
  // Within the slider range this runs from 0.35 to 0.95; a ratio of 0.08 gives about 0.75.
  return std::clamp(t * 0.6 + 0.35, 0.2, 0.95);
}
