#include "entity/version_detail.h"

#include "entity/json_record_reader.h"

VersionDetail VersionDetail::fromJson(const QJsonValue& json) {
  const JsonRecordReader reader(json, QStringLiteral("VersionDetail"));
  VersionDetail detail;
  detail.id = reader.requiredInt(QStringLiteral("id"));
  detail.versionId = reader.requiredInt(QStringLiteral("versionId"));
  detail.title = reader.requiredString(QStringLiteral("title"));
  detail.content = reader.optionalString(QStringLiteral("content"));
  detail.imageUrl = reader.optionalString(QStringLiteral("imageUrl"));
  return detail;
}
