// The advert of the title bar. Read leniently: the service has sent it in camel and snake case.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"

struct APP_EXPORT Advertisement {
  QString title;
  QString imageUrl;
  QString jumpUrl;

  // Never fails: "imageUrl" else "image_url", "jumpUrl" else "jump_url"; a missing value is "".
  static Advertisement fromJson(const QJsonObject& json);
};
