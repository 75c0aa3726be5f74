#include "entity/seed_enable_config.h"

#include "entity/json_record_reader.h"

namespace {

QString textOrEmpty(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  return jsonValueText(value);
}

}  // namespace

SeedEnableConfig SeedEnableConfig::fromJson(const QJsonObject& json) {
  SeedEnableConfig config;
  const QJsonValue status = json.value(QStringLiteral("status"));
  if (const std::optional<qint64> whole = jsonWholeNumber(status)) {
    config.status = *whole;
  } else if (!status.isUndefined() && !status.isNull()) {
    config.status = parseDecimalInteger(jsonValueText(status)).value_or(0);
  }
  config.icon = textOrEmpty(json.value(QStringLiteral("icon")));
  config.url = textOrEmpty(json.value(QStringLiteral("url")));
  return config;
}
