#include "entity/mobile_num_prefix.h"

MobileNumPrefix MobileNumPrefix::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("MobileNumPrefix"));
  MobileNumPrefix entry;
  entry.prefix = reader.requiredString(QStringLiteral("prefix"));
  entry.name = reader.requiredString(QStringLiteral("name"));
  return entry;
}
