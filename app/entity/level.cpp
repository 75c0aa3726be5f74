#include "entity/level.h"

Level Level::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("Level"));
  Level level;
  if (const std::optional<QJsonArray> prices = reader.optionalArray(QStringLiteral("priceList"))) {
    level.priceList = readRecordList<LevelPrice>(*prices, QStringLiteral("Level.priceList"));
  }
  level.id = reader.requiredInt(QStringLiteral("id"));
  level.type = reader.requiredInt(QStringLiteral("type"));
  level.title = reader.requiredString(QStringLiteral("title"));
  level.tag = reader.requiredString(QStringLiteral("tag"));
  level.logo = reader.optionalString(QStringLiteral("logo"));
  level.cover = reader.optionalString(QStringLiteral("cover"));
  level.color = reader.optionalString(QStringLiteral("color"));
  level.gradient = reader.optionalString(QStringLiteral("gradient"));
  level.rights = reader.optionalString(QStringLiteral("rights"));
  level.storage = reader.requiredInt(QStringLiteral("storage"));
  level.rate = reader.requiredInt(QStringLiteral("rate"));
  level.orderNum = reader.requiredInt(QStringLiteral("orderNum"));
  level.isDefault = reader.requiredInt(QStringLiteral("isDefault"));
  level.isSeed = reader.optionalInt(QStringLiteral("isSeed")).value_or(0);
  level.isRecommend = reader.optionalInt(QStringLiteral("isRecommend")).value_or(0);
  level.recTitle = reader.optionalString(QStringLiteral("recTitle"));
  level.desc = reader.optionalString(QStringLiteral("desc"));
  return level;
}

QJsonObject Level::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("type"), type},
      {QStringLiteral("title"), title},
      {QStringLiteral("tag"), tag},
      {QStringLiteral("logo"), jsonOrNull(logo)},
      {QStringLiteral("cover"), jsonOrNull(cover)},
      {QStringLiteral("color"), jsonOrNull(color)},
      {QStringLiteral("rights"), jsonOrNull(rights)},
      {QStringLiteral("storage"), storage},
      {QStringLiteral("rate"), rate},
      {QStringLiteral("orderNum"), orderNum},
      {QStringLiteral("isDefault"), isDefault},
      {QStringLiteral("isSeed"), isSeed},
      {QStringLiteral("isRecommend"), isRecommend},
      {QStringLiteral("recTitle"), jsonOrNull(recTitle)},
  };
}
