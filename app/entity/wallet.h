// The account's wallet; read and carried, interpreted by nothing in the app.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "app_export.h"
#include "entity/json_record_writing.h"

struct APP_EXPORT Wallet {
  qint64 photogId = 0;
  std::optional<qint64> rate;
  std::optional<QString> subMchid;
  std::optional<QString> account;
  std::optional<QString> name;
  std::optional<QString> accountAlipay;
  std::optional<QString> nameAlipay;
  qint64 income = 0;
  qint64 withdraw = 0;
  qint64 balance = 0;
  qint64 balanceFroze = 0;

  // Throws JsonRecordError when a member breaks the reading rules.
  static Wallet fromJson(const QJsonValue& json);
  QJsonObject toJson() const;

  friend bool operator==(const Wallet&, const Wallet&) = default;
};
