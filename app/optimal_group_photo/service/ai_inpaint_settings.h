// The two stored settings of an AI repaint: the quality asked of the images-edits preset and the output size
// tier of the other presets, with their texts, sizes and labels.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

enum class AiInpaintGptQuality { autoQuality, low, medium, high };
enum class AiInpaintOutputTier { k1, k2, k4 };

inline constexpr char kAiInpaintGptQualityKey[] = "ogp_ai_inpaint_gpt_quality";
inline constexpr char kAiInpaintOutputTierKey[] = "ogp_ai_inpaint_output_tier";

// Stored texts "auto", "low", "medium", "high"; anything else, or nothing, reads as auto. Both throw
// AppStorageStateError before the store is open.
APP_EXPORT AiInpaintGptQuality loadAiInpaintGptQuality();
APP_EXPORT void saveAiInpaintGptQuality(AiInpaintGptQuality quality);
// Stored texts "k1", "k2", "k4"; anything else reads as k1.
APP_EXPORT AiInpaintOutputTier loadAiInpaintOutputTier();
APP_EXPORT void saveAiInpaintOutputTier(AiInpaintOutputTier tier);

APP_EXPORT QString aiInpaintGptQualityText(AiInpaintGptQuality quality);
APP_EXPORT QString aiInpaintOutputTierText(AiInpaintOutputTier tier);
// The quality sent to the images-edits service: none for auto.
APP_EXPORT std::optional<QString> aiInpaintGptQualityRequestText(AiInpaintGptQuality quality);
// "高", "中", "低" or "自动".
APP_EXPORT QString aiInpaintGptQualityLabel(AiInpaintGptQuality quality);
// "1K", "2K", "4K".
APP_EXPORT QString aiInpaintOutputTierLabel(AiInpaintOutputTier tier);
// 1024, 2048, 3840: the long side of the upload and the references.
APP_EXPORT int aiInpaintOutputTierLongSide(AiInpaintOutputTier tier);
// "AiInpaintOutputTier.k2" and the like.
APP_EXPORT QString aiInpaintGptQualityDebugName(AiInpaintGptQuality quality);
APP_EXPORT QString aiInpaintOutputTierDebugName(AiInpaintOutputTier tier);
