#include "entity/level_price.h"

LevelPrice LevelPrice::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("LevelPrice"));
  LevelPrice price;
  price.id = reader.requiredInt(QStringLiteral("id"));
  price.levelId = reader.requiredInt(QStringLiteral("levelId"));
  price.title = reader.requiredString(QStringLiteral("title"));
  price.price = reader.requiredInt(QStringLiteral("price"));
  price.priceOld = reader.requiredInt(QStringLiteral("priceOld"));
  price.time = reader.requiredInt(QStringLiteral("time"));
  return price;
}
