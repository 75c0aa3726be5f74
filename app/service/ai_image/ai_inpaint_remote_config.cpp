#include "service/ai_image/ai_inpaint_remote_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "service/ai_image/ai_image_api_provider.h"

namespace {

QList<AiImageApiVendor> readVendors(const QJsonArray& elements) {
  QList<AiImageApiVendor> vendors;
  for (const QJsonValue& element : elements) {
    if (!element.isObject()) continue;
    const QJsonObject object = element.toObject();
    AiImageApiVendor vendor = AiImageApiVendor::fromJson(object);
    vendor.isCustom = false;
    if (!vendor.vendor.isEmpty() && !vendor.baseUrl.isEmpty()) vendors.append(vendor);
  }
  return vendors;
}

}  // namespace

AiInpaintRemoteConfig& AiInpaintRemoteConfig::instance() {
  static AiInpaintRemoteConfig config;
  return config;
}

void AiInpaintRemoteConfig::apply(const QMap<QString, QString>& configuration) {
  _aiInpaintEnabled = configuration.value(QStringLiteral("ai_inpait_enable")) == QLatin1String("1");
  _vendorLists.clear();
  const QString vendorsText = configuration.value(QStringLiteral("ai_inpait_vendors"));
  if (vendorsText.isEmpty()) return;
  const QJsonDocument document = QJsonDocument::fromJson(vendorsText.toUtf8());
  if (!document.isObject()) return;
  const QJsonObject byPreset = document.object();
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const QString name = aiImageModelPresetName(preset);
    const QJsonValue member = byPreset.value(name);
    if (!member.isArray()) continue;
    const QList<AiImageApiVendor> vendors = readVendors(member.toArray());
    if (!vendors.isEmpty()) _vendorLists.insert(name, vendors);
  }
}

std::optional<QList<AiImageApiVendor>> AiInpaintRemoteConfig::configuredVendors(AiImageModelPreset preset) const {
  const auto found = _vendorLists.constFind(aiImageModelPresetName(preset));
  if (found == _vendorLists.constEnd()) return std::nullopt;
  return *found;
}

QList<AiImageApiVendor> AiInpaintRemoteConfig::defaultVendors(AiImageModelPreset preset) {
  const AiImageKnownHosts& hosts = AiImageKnownHosts::standard();
  if (preset == AiImageModelPreset::image2) return {{QStringLiteral("OpenAI"), hosts.openAiBaseUrl, true, false}};
  return {{QStringLiteral("Google AI"), hosts.googleAiBaseUrl, true, false}};
}

QList<AiImageApiVendor> AiInpaintRemoteConfig::vendorsFor(AiImageModelPreset preset) const {
  return configuredVendors(preset).value_or(defaultVendors(preset));
}

std::optional<AiImageApiVendor> AiInpaintRemoteConfig::vendorForBaseUrl(AiImageModelPreset preset,
                                                                        const QString& baseUrl) const {
  const QString normalized = normalizeBaseUrl(baseUrl);
  if (normalized.isEmpty()) return std::nullopt;
  for (const AiImageApiVendor& vendor : vendorsFor(preset)) {
    if (vendor.normalizedBaseUrl() == normalized) return vendor;
  }
  return std::nullopt;
}

bool AiInpaintRemoteConfig::isPresetVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor) const {
  return !vendor.isNewCustomPlaceholder() && vendorForBaseUrl(preset, vendor.baseUrl).has_value();
}

AiImageApiVendor AiInpaintRemoteConfig::defaultVendorFor(AiImageModelPreset preset) const {
  const QList<AiImageApiVendor> vendors = vendorsFor(preset);
  for (const AiImageApiVendor& vendor : vendors) {
    if (vendor.isOfficial) return vendor;
  }
  return vendors.first();
}

AiImageApiVendor AiInpaintRemoteConfig::resolveVendorWithCustom(AiImageModelPreset preset, const QString& baseUrl,
                                                                const QString& vendorName,
                                                                const QList<AiImageApiVendor>& customVendors) const {
  if (const std::optional<AiImageApiVendor> configured = vendorForBaseUrl(preset, baseUrl)) return *configured;
  const QString normalized = normalizeBaseUrl(baseUrl);
  if (normalized.isEmpty()) return defaultVendorFor(preset);
  for (const AiImageApiVendor& custom : customVendors) {
    if (custom.normalizedBaseUrl() == normalized) return custom;
  }
  const QString name = vendorName.trimmed();
  return {name.isEmpty() ? QStringLiteral("自定义") : name, baseUrl, false, true};
}

QList<AiImageApiVendor> AiInpaintRemoteConfig::vendorOptionsFor(AiImageModelPreset preset,
                                                                const QList<AiImageApiVendor>& customVendors) const {
  QList<AiImageApiVendor> options = vendorsFor(preset);
  for (const AiImageApiVendor& custom : customVendors) {
    if (!custom.isNewCustomPlaceholder() && !options.contains(custom)) options.append(custom);
  }
  options.append(AiImageApiVendor::customPlaceholder());
  return options;
}

QString AiInpaintRemoteConfig::officialNetworkHint(const AiImageApiVendor& vendor) {
  return QStringLiteral("请确保您的网络能访问到 ") + vendor.vendor + QStringLiteral(" 官方，如果您在中国大陆，建议选择其他中转站");
}
