// One price of a membership level; carried with the level, read by nothing in the app.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"
#include "entity/json_record_writing.h"

struct APP_EXPORT LevelPrice {
  qint64 id = 0;
  qint64 levelId = 0;
  QString title;
  qint64 price = 0;
  qint64 priceOld = 0;
  qint64 time = 0;

  // Throws JsonRecordError when a member breaks the reading rules.
  static LevelPrice fromJson(const QJsonValue& json);

  friend bool operator==(const LevelPrice&, const LevelPrice&) = default;
};
