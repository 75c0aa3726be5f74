// The connection of one AI image request: base URL, key and preset, taken from the user's settings.
#pragma once

#include <QString>

#include "service/ai_image/ai_image_api_settings.h"
#include "service/ai_image/ai_image_base_url.h"
#include "service/ai_image/ai_image_model_preset.h"

struct AiImageApiConfig {
  QString baseUrl;
  QString apiKey;
  AiImageModelPreset preset = AiImageModelPreset::image2;

  static AiImageApiConfig fromSettings(const AiImageApiSettings& settings, AiImageModelPreset preset) {
    const AiImageModelConnection connection = settings.connectionFor(preset);
    return {connection.baseUrl, connection.apiKey, preset};
  }
  bool isConfigured() const { return AiImageModelConnection{baseUrl, apiKey, {}}.isConfigured(); }
  QString normalizedBaseUrl() const { return normalizeAiImageBaseUrl(baseUrl); }
};
