// The latest published version of the app, as the version check reads it.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT Version {
  qint64 id = 0;
  QString platform;
  qint64 version = 0;  // the build number the version check compares
  QString versionName;
  QString desc;
  QString downUrl;  // the download page
  std::optional<QString> videoUrl;
  qint64 reviewStatus = 0;
  qint64 activeStatus = 0;
  qint64 createTime = 0;

  // Every member but "videoUrl" is required; "createTime" may be integer text. Throws JsonRecordError.
  static Version fromJson(const QJsonValue& json);
};
