// The account's membership level. The home frame uses its tag image and order; the rest is carried.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "app_export.h"
#include "entity/json_record_writing.h"
#include "entity/level_price.h"

struct APP_EXPORT Level {
  std::optional<QList<LevelPrice>> priceList;
  qint64 id = 0;
  qint64 type = 0;
  QString title;
  QString tag;  // URL of the level's tag image
  std::optional<QString> logo;
  std::optional<QString> cover;
  std::optional<QString> color;
  std::optional<QString> gradient;
  std::optional<QString> rights;
  qint64 storage = 0;
  qint64 rate = 0;
  qint64 orderNum = 0;
  qint64 isDefault = 0;
  qint64 isSeed = 0;
  qint64 isRecommend = 0;
  std::optional<QString> recTitle;
  std::optional<QString> desc;

  // Throws JsonRecordError when a member breaks the reading rules.
  static Level fromJson(const QJsonValue& json);
  // Leaves out priceList, gradient and desc: the local copy does without them.
  QJsonObject toJson() const;

  friend bool operator==(const Level&, const Level&) = default;
};
