// The seed-user promotion switch, decoded from the system configuration's "seed_enable". Every member is
// read leniently: the switch is simply off when the entry is odd.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"

struct APP_EXPORT SeedEnableConfig {
  qint64 status = 0;
  QString icon;
  QString url;

  static SeedEnableConfig fromJson(const QJsonObject& json);
  bool enabled() const { return status == 1 && !url.isEmpty() && !icon.isEmpty(); }
};
