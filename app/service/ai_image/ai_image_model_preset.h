// The two model presets of the AI repaint, always walked in this order. The name is the key of the stored
// settings and of the system configuration.
#pragma once

#include <QString>

#include <array>

enum class AiImageModelPreset { image2, nanoBanana };

inline constexpr std::array<AiImageModelPreset, 2> kAiImageModelPresets{AiImageModelPreset::image2,
                                                                         AiImageModelPreset::nanoBanana};

inline QString aiImageModelPresetName(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? QStringLiteral("image2") : QStringLiteral("nanoBanana");
}
