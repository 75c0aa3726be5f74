// The labels the AI repaint panel shows for models, output sizes and qualities.
#pragma once

#include <QString>

#include <array>

#include "app_export.h"
#include "optimal_group_photo/service/ai_inpaint_settings.h"
#include "service/ai_image/ai_image_model_preset.h"

inline constexpr std::array<AiInpaintGptQuality, 4> kOgpGptQualities{
    AiInpaintGptQuality::autoQuality, AiInpaintGptQuality::low, AiInpaintGptQuality::medium, AiInpaintGptQuality::high};

// "GPT Image 2", "Nano Banana 2".
APP_EXPORT QString ogpAiModelLabel(AiImageModelPreset preset);
// "1K", "2K", "4K".
APP_EXPORT QString ogpOutputTierLabel(AiInpaintOutputTier tier);
// "自动", "低", "中", "高".
APP_EXPORT QString ogpGptQualityLabel(AiInpaintGptQuality quality);
// The quality's position in kOgpGptQualities.
APP_EXPORT int ogpGptQualityIndex(AiInpaintGptQuality quality);
