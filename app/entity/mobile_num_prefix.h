// A calling code offered on the sign-in form.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"
#include "entity/json_record_writing.h"

struct APP_EXPORT MobileNumPrefix {
  QString prefix;  // without "+", such as "86"
  QString name;    // the region, such as "中国大陆"

  // Throws JsonRecordError when a member breaks the reading rules.
  static MobileNumPrefix fromJson(const QJsonValue& json);

  friend bool operator==(const MobileNumPrefix&, const MobileNumPrefix&) = default;
};
