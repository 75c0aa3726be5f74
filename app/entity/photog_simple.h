// One account in a staff member's list of accounts, offered for choice at a staff sign-in.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "app_export.h"
#include "entity/json_record_writing.h"

struct APP_EXPORT PhotogSimple {
  qint64 id = 0;
  QString avatar;  // URL
  QString nickname;
  std::optional<QString> mobileNum;

  // Throws JsonRecordError when a member breaks the reading rules.
  static PhotogSimple fromJson(const QJsonValue& json);

  friend bool operator==(const PhotogSimple&, const PhotogSimple&) = default;
};
