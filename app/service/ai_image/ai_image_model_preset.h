// The two model presets of the AI repaint, always walked in this order. The name is the key of the stored
// settings and of the system configuration.
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class AiImageModelPreset { image2, nanoBanana };

inline constexpr std::array<AiImageModelPreset, 2> kAiImageModelPresets{AiImageModelPreset::image2,
                                                                         AiImageModelPreset::nanoBanana};

inline QString aiImageModelPresetName(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? QStringLiteral("image2") : QStringLiteral("nanoBanana");
}

// The label of the preset's tab and of validation messages.
inline QString aiImageModelPresetDisplayLabel(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? QStringLiteral("GPT Image 2") : QStringLiteral("Nano Banana 2");
}

// The model name sent to the service.
inline QString aiImageModelPresetModelId(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? QStringLiteral("gpt-image-2")
                                              : QStringLiteral("gemini-3.1-flash-image-preview");
}

// Position of the preset in per-preset arrays.
inline constexpr std::size_t aiImageModelPresetIndex(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? 0 : 1;
}
