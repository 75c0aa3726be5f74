#include "entity/photog_simple.h"

PhotogSimple PhotogSimple::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("PhotogSimple"));
  PhotogSimple account;
  account.id = reader.requiredInt(QStringLiteral("id"));
  account.avatar = reader.requiredString(QStringLiteral("avatar"));
  account.nickname = reader.requiredString(QStringLiteral("nickname"));
  account.mobileNum = reader.optionalString(QStringLiteral("mobileNum"));
  return account;
}
