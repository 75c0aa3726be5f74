// One help document: its id (a four-digit text such as "0008") and its link.
#pragma once

#include <QJsonValue>
#include <QString>

#include "app_export.h"

struct APP_EXPORT HelperDocItem {
  QString id;  // whatever the service sends, as text
  QString name;
  QString url;

  // "name" and "url" are required text. Throws JsonRecordError.
  static HelperDocItem fromJson(const QJsonValue& json);
};
