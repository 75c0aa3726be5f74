#include "entity/advertisement.h"

#include "entity/json_record_reader.h"

namespace {

bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

QString textOfEither(const QJsonObject& json, const char* camel, const char* snake) {
  const QJsonValue value = json.value(QLatin1String(camel));
  const QJsonValue chosen = isAbsent(value) ? json.value(QLatin1String(snake)) : value;
  return isAbsent(chosen) ? QString() : jsonValueText(chosen);
}

}  // namespace

Advertisement Advertisement::fromJson(const QJsonObject& json) {
  Advertisement advert;
  const QJsonValue title = json.value(QLatin1String("title"));
  advert.title = isAbsent(title) ? QString() : jsonValueText(title);
  advert.imageUrl = textOfEither(json, "imageUrl", "image_url");
  advert.jumpUrl = textOfEither(json, "jumpUrl", "jump_url");
  return advert;
}
