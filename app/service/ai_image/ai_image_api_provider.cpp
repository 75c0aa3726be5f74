#include "service/ai_image/ai_image_api_provider.h"

#include "service/ai_image/ai_image_base_url.h"
#include "service/ai_image/ai_inpaint_remote_config.h"

const AiImageKnownHosts& AiImageKnownHosts::standard() {
  static const AiImageKnownHosts hosts{QStringLiteral("https://api.openai.com/v1"),
                                       QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai"),
                                       QStringLiteral("https://api.apiyi.com/v1"),
                                       QStringLiteral("https://api.laozhang.ai/v1"),
                                       QStringLiteral("api.apiyi.com"),
                                       QStringLiteral("vip.apiyi.com")};
  return hosts;
}

QString AiImageKnownHosts::defaultBaseUrl(AiImageApiProvider provider) const {
  switch (provider) {
    case AiImageApiProvider::openAiOfficial: return openAiBaseUrl;
    case AiImageApiProvider::googleAiOfficial: return googleAiBaseUrl;
    case AiImageApiProvider::apiyi: return apiyiBaseUrl;
    case AiImageApiProvider::laozhang: return laozhangBaseUrl;
  }
  return {};
}

QString aiImageApiProviderLabel(AiImageApiProvider provider) {
  switch (provider) {
    case AiImageApiProvider::openAiOfficial: return QStringLiteral("OpenAI");
    case AiImageApiProvider::googleAiOfficial: return QStringLiteral("Google AI");
    case AiImageApiProvider::apiyi: return QStringLiteral("API易");
    case AiImageApiProvider::laozhang: return QStringLiteral("老张 API");
  }
  return {};
}

QString aiImageApiProviderText(AiImageApiProvider provider) {
  static const char* const names[] = {"openAiOfficial", "googleAiOfficial", "apiyi", "laozhang"};
  return QStringLiteral("AiImageApiProvider.") + QLatin1String(names[static_cast<int>(provider)]);
}

namespace {

std::optional<AiImageApiProvider> providerWithBaseUrl(const QString& normalized, const AiImageKnownHosts& hosts) {
  for (const AiImageApiProvider provider : kAiImageApiProviders) {
    if (normalizeAiImageBaseUrl(hosts.defaultBaseUrl(provider)) == normalized) return provider;
  }
  return std::nullopt;
}

}  // namespace

namespace AiImageApiProviderExt {

std::optional<AiImageApiProvider> resolve(AiImageModelPreset preset, const QString& baseUrl,
                                          const AiInpaintRemoteConfig& config, const AiImageKnownHosts& hosts) {
  const QString normalized = normalizeAiImageBaseUrl(baseUrl);
  if (normalized.isEmpty()) return std::nullopt;
  for (const AiImageApiProvider provider : forModel(preset, config, hosts)) {
    if (normalizeAiImageBaseUrl(hosts.defaultBaseUrl(provider)) == normalized) return provider;
  }
  return providerWithBaseUrl(normalized, hosts);
}

std::optional<AiImageApiProvider> resolve(AiImageModelPreset preset, const QString& baseUrl) {
  return resolve(preset, baseUrl, AiInpaintRemoteConfig::instance());
}

QList<AiImageApiProvider> forModel(AiImageModelPreset preset, const AiInpaintRemoteConfig& config,
                                   const AiImageKnownHosts& hosts) {
  QList<AiImageApiProvider> providers;
  for (const AiImageApiVendor& vendor : config.vendorsFor(preset)) {
    const std::optional<AiImageApiProvider> provider = providerWithBaseUrl(vendor.normalizedBaseUrl(), hosts);
    if (provider && !providers.contains(*provider)) providers.append(*provider);
  }
  if (providers.isEmpty()) {
    providers.append(preset == AiImageModelPreset::nanoBanana ? AiImageApiProvider::googleAiOfficial
                                                              : AiImageApiProvider::openAiOfficial);
  }
  return providers;
}

}  // namespace AiImageApiProviderExt
