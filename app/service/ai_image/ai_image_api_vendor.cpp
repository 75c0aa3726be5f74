/*
 * Builds vendors from stored JSON and writes them back, with tolerant readers for flags and text
 * that the connection and storage code can share.
 */
#include "service/ai_image/ai_image_api_vendor.h"

#include "entity/json_record_reader.h"

AiImageApiVendor AiImageApiVendor::customPlaceholder() {
  return {QStringLiteral("自定义服务商..."), QLatin1String(kAiImageCustomVendorPlaceholderUrl), false, true};
}

bool AiImageApiVendor::isLaozhang() const {
  return !isNewCustomPlaceholder() && normalizedBaseUrl().contains(QLatin1String("laozhang"));
}

AiImageApiVendor AiImageApiVendor::fromJson(const QJsonObject& object) {
  // The custom flag is set here, not read, since toJson does not write it.
  return {aiImageJsonText(object.value(QLatin1String("vendor"))), aiImageJsonText(object.value(QLatin1String("baseUrl"))),
          aiImageVendorOfficialFlag(object.value(QLatin1String("isOfficial"))), true};
}

QJsonObject AiImageApiVendor::toJson() const {
  QJsonObject object{{QStringLiteral("vendor"), vendor}, {QStringLiteral("baseUrl"), baseUrl}};
  // Written only when true; a missing member reads back as false.
  if (isOfficial) object.insert(QStringLiteral("isOfficial"), true);
  return object;
}

bool aiImageVendorOfficialFlag(const QJsonValue& value) {
  return (value.isBool() && value.toBool()) || jsonWholeNumber(value) == 1 || value == QJsonValue(QStringLiteral("1"));
}

QString aiImageJsonText(const QJsonValue& value) {
  // Handled first so that an absent member cannot turn into some text form of null.
  return value.isUndefined() || value.isNull() ? QString() : jsonValueText(value);
}
