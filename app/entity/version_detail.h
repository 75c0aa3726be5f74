// One entry of a version's release notes.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT VersionDetail {
  qint64 id = 0;
  qint64 versionId = 0;
  QString title;
  std::optional<QString> content;
  std::optional<QString> imageUrl;

  // "id", "versionId" and "title" are required; "content" and "imageUrl" are text or null. Throws
  // JsonRecordError.
  static VersionDetail fromJson(const QJsonValue& json);
};
