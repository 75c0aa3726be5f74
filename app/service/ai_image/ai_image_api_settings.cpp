#include "service/ai_image/ai_image_api_settings.h"

#include <QJsonArray>

namespace {

const QLatin1String kCustomVendorsMember("customVendors");
const QLatin1String kVendorApiKeysMember("vendorApiKeys");

QList<AiImageApiVendor> readCustomVendors(const QJsonValue& member) {
  QList<AiImageApiVendor> vendors;
  if (!member.isArray()) return vendors;
  for (const QJsonValue& element : member.toArray()) {
    if (!element.isObject()) continue;
    const AiImageApiVendor vendor = AiImageApiVendor::fromJson(element.toObject());
    // The test is on the untrimmed texts: a name of blanks stays.
    if (!vendor.vendor.isEmpty() && !vendor.baseUrl.isEmpty()) vendors.append(vendor);
  }
  return vendors;
}

AiImageVendorApiKeys readRememberedKeys(const QJsonValue& member) {
  AiImageVendorApiKeys keys;
  if (!member.isObject()) return keys;
  const QJsonObject object = member.toObject();
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    const QString baseUrl = entry.key().trimmed();
    const QString key = aiImageJsonText(entry.value()).trimmed();
    if (!baseUrl.isEmpty() && !key.isEmpty()) keys.insert(baseUrl, key);
  }
  return keys;
}

AiImageModelConnection flatConnection(const QJsonObject& document) {
  return {aiImageJsonText(document.value(QLatin1String("baseUrl"))), aiImageJsonText(document.value(QLatin1String("apiKey"))),
          QString()};
}

}  // namespace

void AiImageApiSettings::setCustomVendorsFor(AiImageModelPreset preset, const QList<AiImageApiVendor>& vendors) {
  QList<AiImageApiVendor>& list = _customVendors[index(preset)];
  list = vendors;
  for (AiImageApiVendor& vendor : list) vendor.isCustom = true;
}

void AiImageApiSettings::seedRememberedKeys() {
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const AiImageModelConnection& connection = _connections[index(preset)];
    if (!connection.isConfigured()) continue;
    AiImageVendorApiKeys& keys = _vendorApiKeys[index(preset)];
    const QString baseUrl = normalizeAiImageBaseUrl(connection.baseUrl);
    if (!keys.contains(baseUrl)) keys.insert(baseUrl, connection.apiKey.trimmed());
  }
}

AiImageApiSettings AiImageApiSettings::fromJson(const QJsonObject& document) {
  AiImageApiSettings settings;
  const bool flat = !document.contains(QLatin1String("image2")) && !document.contains(QLatin1String("nanoBanana"));
  if (flat) {
    for (const AiImageModelPreset preset : kAiImageModelPresets) settings.setConnection(preset, flatConnection(document));
    return settings;
  }
  const QJsonValue customVendors = document.value(kCustomVendorsMember);
  const QJsonValue rememberedKeys = document.value(kVendorApiKeysMember);
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const QString name = aiImageModelPresetName(preset);
    settings.setConnection(preset, AiImageModelConnection::fromJson(document.value(name)));
    if (customVendors.isObject()) settings.setCustomVendorsFor(preset, readCustomVendors(customVendors.toObject().value(name)));
    if (rememberedKeys.isObject()) settings.setVendorApiKeysFor(preset, readRememberedKeys(rememberedKeys.toObject().value(name)));
  }
  settings.seedRememberedKeys();
  return settings;
}

QJsonObject AiImageApiSettings::toJson() const {
  QJsonObject document;
  QJsonObject customVendors;
  QJsonObject rememberedKeys;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const QString name = aiImageModelPresetName(preset);
    document.insert(name, connectionFor(preset).toJson());
    if (!_customVendors[index(preset)].isEmpty()) {
      QJsonArray vendors;
      for (const AiImageApiVendor& vendor : _customVendors[index(preset)]) vendors.append(vendor.toJson());
      customVendors.insert(name, vendors);
    }
    const AiImageVendorApiKeys& keys = _vendorApiKeys[index(preset)];
    if (!keys.isEmpty()) {
      QJsonObject byUrl;
      for (auto entry = keys.begin(); entry != keys.end(); ++entry) byUrl.insert(entry.key(), entry.value());
      rememberedKeys.insert(name, byUrl);
    }
  }
  if (!customVendors.isEmpty()) document.insert(kCustomVendorsMember, customVendors);
  if (!rememberedKeys.isEmpty()) document.insert(kVendorApiKeysMember, rememberedKeys);
  return document;
}

bool AiImageApiSettings::documentHoldsKeys(const QJsonObject& document) {
  if (document.contains(kVendorApiKeysMember)) return true;
  if (!aiImageJsonText(document.value(QLatin1String("apiKey"))).isEmpty()) return true;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    const QJsonValue member = document.value(aiImageModelPresetName(preset));
    if (member.isObject() && !aiImageJsonText(member.toObject().value(QLatin1String("apiKey"))).isEmpty()) return true;
  }
  return false;
}
