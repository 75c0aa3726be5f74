/*
 * Maps the panel's setting values to display text and to their place in the quality list. Model
 * names come from the shared preset helper; the other labels are fixed here.
 */
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_texts.h"

#include <algorithm>

QString ogpAiModelLabel(AiImageModelPreset preset) { return aiImageModelPresetDisplayLabel(preset); }

QString ogpOutputTierLabel(AiInpaintOutputTier tier) {
  switch (tier) {
    case AiInpaintOutputTier::k1:
      return QStringLiteral("1K");
    case AiInpaintOutputTier::k2:
      return QStringLiteral("2K");
    case AiInpaintOutputTier::k4:
      return QStringLiteral("4K");
  }
  // Reached only by a value outside the enumerators, which gives an empty label.
  return {};
}

QString ogpGptQualityLabel(AiInpaintGptQuality quality) {
  switch (quality) {
    case AiInpaintGptQuality::autoQuality:
      return QStringLiteral("自动");
    case AiInpaintGptQuality::low:
      return QStringLiteral("低");
    case AiInpaintGptQuality::medium:
      return QStringLiteral("中");
    case AiInpaintGptQuality::high:
      return QStringLiteral("高");
  }
  return {};
}

int ogpGptQualityIndex(AiInpaintGptQuality quality) {
  // Medium gives 2; a value absent from the array would give 4, one past the last index.
  return static_cast<int>(std::find(kOgpGptQualities.begin(), kOgpGptQualities.end(), quality) -
                          kOgpGptQualities.begin());
}
