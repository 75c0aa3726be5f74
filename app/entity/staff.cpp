#include "entity/staff.h"

Staff Staff::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("Staff"));
  Staff staff;
  staff.id = reader.requiredInt(QStringLiteral("id"));
  staff.gid = reader.requiredInt(QStringLiteral("gid"));
  staff.mobileNum = reader.requiredString(QStringLiteral("mobileNum"));
  staff.mobileNumPrefix = reader.optionalString(QStringLiteral("mobileNumPrefix"));
  staff.avatar = reader.requiredString(QStringLiteral("avatar"));
  staff.nickname = reader.requiredString(QStringLiteral("nickname"));
  staff.roles = reader.optionalString(QStringLiteral("roles")).value_or(QString());
  staff.seatId = reader.optionalInt(QStringLiteral("seatId"));
  staff.lastUpdateTime = reader.requiredIntOrNumericText(QStringLiteral("lastUpdateTime"));
  staff.createTime = reader.requiredIntOrNumericText(QStringLiteral("createTime"));
  return staff;
}

QJsonObject Staff::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("gid"), gid},
      {QStringLiteral("mobileNum"), mobileNum},
      {QStringLiteral("mobileNumPrefix"), jsonOrNull(mobileNumPrefix)},
      {QStringLiteral("avatar"), avatar},
      {QStringLiteral("nickname"), nickname},
      {QStringLiteral("roles"), roles},
      {QStringLiteral("seatId"), jsonOrNull(seatId)},
      {QStringLiteral("lastUpdateTime"), lastUpdateTime},
      {QStringLiteral("createTime"), createTime},
  };
}
