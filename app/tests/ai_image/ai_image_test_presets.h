// Short names of the two presets for the AI image tests.
#pragma once

#include "service/ai_image/ai_image_model_preset.h"

inline constexpr auto kImage2 = AiImageModelPreset::image2;
inline constexpr auto kNano = AiImageModelPreset::nanoBanana;
