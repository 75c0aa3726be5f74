#include "service/ai_image/ai_inpaint_remote_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "entity/json_record_reader.h"

namespace {

QString textOrEmpty(const QJsonValue& value) {
  return value.isUndefined() || value.isNull() ? QString() : jsonValueText(value);
}

bool isOfficialFlag(const QJsonValue& value) {
  return (value.isBool() && value.toBool()) || jsonWholeNumber(value) == 1 || value == QJsonValue(QStringLiteral("1"));
}

QList<AiImageApiVendor> readVendors(const QJsonArray& elements) {
  QList<AiImageApiVendor> vendors;
  for (const QJsonValue& element : elements) {
    if (!element.isObject()) continue;
    const QJsonObject object = element.toObject();
    AiImageApiVendor vendor{textOrEmpty(object.value(QLatin1String("vendor"))),
                            textOrEmpty(object.value(QLatin1String("baseUrl"))),
                            isOfficialFlag(object.value(QLatin1String("isOfficial"))), false};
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
