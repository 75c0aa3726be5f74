#include "entity/version.h"

#include "entity/json_record_reader.h"

Version Version::fromJson(const QJsonValue& json) {
  const JsonRecordReader reader(json, QStringLiteral("Version"));
  Version version;
  version.id = reader.requiredInt(QStringLiteral("id"));
  version.platform = reader.requiredString(QStringLiteral("platform"));
  version.version = reader.requiredInt(QStringLiteral("version"));
  version.versionName = reader.requiredString(QStringLiteral("versionName"));
  version.desc = reader.requiredString(QStringLiteral("desc"));
  version.downUrl = reader.requiredString(QStringLiteral("downUrl"));
  version.videoUrl = reader.optionalString(QStringLiteral("videoUrl"));
  version.reviewStatus = reader.requiredInt(QStringLiteral("reviewStatus"));
  version.activeStatus = reader.requiredInt(QStringLiteral("activeStatus"));
  version.createTime = reader.requiredIntOrNumericText(QStringLiteral("createTime"));
  return version;
}
