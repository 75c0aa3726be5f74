/*
 * Converts a preset's connection to and from JSON and decides whether it is complete enough to
 * use.
 */
#include "service/ai_image/ai_image_model_connection.h"

#include "service/ai_image/ai_image_api_vendor.h"

bool AiImageModelConnection::isConfigured() const {
  // Blanks count as missing, but the stored text itself is not trimmed: a key "  " is
  // unconfigured, " k " is accepted as it stands.
  return !baseUrl.trimmed().isEmpty() && !apiKey.trimmed().isEmpty();
}

std::optional<QString> AiImageModelConnection::configurationHint() const {
  const bool hasUrl = !baseUrl.trimmed().isEmpty();
  const bool hasKey = !apiKey.trimmed().isEmpty();
  if (hasUrl && hasKey) return std::nullopt;
  if (!hasUrl && !hasKey) return QStringLiteral("请选择服务商并填写令牌");
  if (!hasUrl) return QStringLiteral("请选择服务商");
  return QStringLiteral("请填写令牌");
}

AiImageModelConnection AiImageModelConnection::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return {};
  const QJsonObject object = value.toObject();
  // The values follow the field order of the struct; reordering the fields would swap them
  // silently, all three being text.
  return {aiImageJsonText(object.value(QLatin1String("baseUrl"))), aiImageJsonText(object.value(QLatin1String("apiKey"))),
          aiImageJsonText(object.value(QLatin1String("vendorName")))};
}

QJsonObject AiImageModelConnection::toJson() const {
  QJsonObject object{{QStringLiteral("baseUrl"), baseUrl}, {QStringLiteral("apiKey"), apiKey}};
  if (!vendorName.trimmed().isEmpty()) object.insert(QStringLiteral("vendorName"), vendorName);
  return object;
}
