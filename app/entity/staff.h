// The staff member through whom an account was entered (staff sign-in); its id is sent as "sid".
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "app_export.h"
#include "entity/json_record_writing.h"

struct APP_EXPORT Staff {
  qint64 id = 0;
  qint64 gid = 0;  // the account the staff member works for
  QString mobileNum;
  std::optional<QString> mobileNumPrefix;
  QString avatar;
  QString nickname;
  QString roles;
  std::optional<qint64> seatId;
  qint64 lastUpdateTime = 0;
  qint64 createTime = 0;

  // Throws JsonRecordError when a member breaks the reading rules.
  static Staff fromJson(const QJsonValue& json);
  QJsonObject toJson() const;

  friend bool operator==(const Staff&, const Staff&) = default;
};
