// The four AI image services known by name, and the mapping of a base URL back to one of them. A base URL
// that matches none belongs to a custom vendor and has no provider.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_model_preset.h"

class AiInpaintRemoteConfig;

enum class AiImageApiProvider { openAiOfficial, googleAiOfficial, apiyi, laozhang };

inline constexpr std::array<AiImageApiProvider, 4> kAiImageApiProviders{
    AiImageApiProvider::openAiOfficial, AiImageApiProvider::googleAiOfficial, AiImageApiProvider::apiyi,
    AiImageApiProvider::laozhang};

// Where the known providers live: their default base URLs and the apiyi relay's two host names. The one
// place that names these hosts; tests pass their own to reach a local stand-in.
struct APP_EXPORT AiImageKnownHosts {
  QString openAiBaseUrl;
  QString googleAiBaseUrl;
  QString apiyiBaseUrl;
  QString laozhangBaseUrl;
  QString apiyiMainHost;         // inside apiyiBaseUrl
  QString apiyiAlternativeHost;  // the relay's second host, tried after a failed attempt

  static const AiImageKnownHosts& standard();
  QString defaultBaseUrl(AiImageApiProvider provider) const;
};

// "OpenAI", "Google AI", "API易", "老张 API".
APP_EXPORT QString aiImageApiProviderLabel(AiImageApiProvider provider);
// "AiImageApiProvider." and the value's name.
APP_EXPORT QString aiImageApiProviderText(AiImageApiProvider provider);

namespace AiImageApiProviderExt {
// The provider whose default base URL equals the normalised base URL exactly (case counts): those of the
// preset first, then all four; none for a blank base URL or a custom vendor.
APP_EXPORT std::optional<AiImageApiProvider> resolve(AiImageModelPreset preset, const QString& baseUrl,
                                                     const AiInpaintRemoteConfig& config,
                                                     const AiImageKnownHosts& hosts = AiImageKnownHosts::standard());
APP_EXPORT std::optional<AiImageApiProvider> resolve(AiImageModelPreset preset, const QString& baseUrl);
// The providers of the preset's vendors, in order and without repeats; when none matches, the preset's
// maker alone.
APP_EXPORT QList<AiImageApiProvider> forModel(AiImageModelPreset preset, const AiInpaintRemoteConfig& config,
                                              const AiImageKnownHosts& hosts = AiImageKnownHosts::standard());
}  // namespace AiImageApiProviderExt
