// One invite code of the signed-in account, as the invite list reads it. The service sends the members in
// several forms (numbers, numeric texts, date texts), so every member is read leniently.
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT InviteCodeItem {
  QString code;
  bool isUsed = false;
  QDateTime createTime;  // local time; the epoch when the service gave none that reads

  // Never fails: unreadable members take their fall-backs.
  static InviteCodeItem fromJson(const QJsonObject& json);
  // The items of a list answer, newest first; elements that are no JSON object are skipped, and a value
  // that is no array gives an empty list.
  static QList<InviteCodeItem> listFromJson(const QJsonValue& data);
};

namespace invite_code_reading {
// An integer as it is, a real rounded half away from zero, else the text parsed as an integer.
APP_EXPORT std::optional<qint64> asInt(const QJsonValue& value);
// A use time counts when its trimmed text is an integer above 0.
APP_EXPORT bool isTruthyUseTime(const QJsonValue& value);
// Milliseconds since the epoch (number or numeric text) or an ISO 8601 date-time text ("T" or a blank
// between date and time; without a zone it is local time); none for anything else and for 0 or less.
APP_EXPORT std::optional<QDateTime> parseMillisOrIso(const QJsonValue& value);
}  // namespace invite_code_reading
