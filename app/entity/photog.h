// The photographer's account as the cloud service describes it, and the one local copy of the signed-in
// account: the record in the settings store under "photog" without its secrets, the session token in the
// credential store (see data/session_token_storage.h). Photog::getFromLocal is the one test of whether a
// user is signed in.
#pragma once

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "entity/json_record_writing.h"
#include "entity/level.h"
#include "entity/staff.h"
#include "entity/wallet.h"

class AppClock;

struct APP_EXPORT Photog {
  qint64 id = 0;  // sent as "gid"
  std::optional<QString> sessionToken;
  QString mobileNum;
  std::optional<QString> mobileNumPrefix;
  std::optional<QString> password;  // held in memory only
  QString avatar;
  QString nickname;
  std::optional<qint64> gender;
  std::optional<qint64> type;
  std::optional<QString> province;
  std::optional<QString> city;
  std::optional<QString> cityNew;
  std::optional<QString> address;
  std::optional<QString> location;
  std::optional<QString> redBookId;
  std::optional<qint64> years;
  std::optional<QString> intro;
  std::optional<QString> contactNum;
  qint64 showContactNum = 1;
  std::optional<QString> wxQrCode;
  qint64 showWxQrCode = 1;
  QString infoCover;
  QString platform;
  qint64 storage = 0;
  qint64 storageUsed = 0;
  qint64 lastUpdateTime = 0;
  qint64 createTime = 0;
  Wallet wallet;
  Level level;
  std::optional<qint64> levelEndTime;
  std::optional<Staff> staff;  // present when a staff member entered the account
  qint64 isAiSeed = 0;
  std::optional<QString> aiSeedSince;
  std::optional<qint64> aiSeedDay;

  // Throws JsonRecordError when a member breaks the reading rules.
  static Photog fromJson(const QJsonValue& json);
  // Every member, secrets included; see localCopyJson for what is stored.
  QJsonObject toJson() const;
  // What the settings store keeps: toJson without "password" and "sessionToken".
  QJsonObject localCopyJson() const;

  // The seed-user day count to show: aiSeedDay when above 0, else the days since aiSeedSince counted from
  // 1 on the start day; none for a start in the future or no usable date.
  std::optional<qint64> displayAiSeedDay(const AppClock& clock) const;

  // The stored account, read afresh, or none. An unreadable copy is removed (without waiting) and gives
  // none. Throws AppStorageStateError before the settings store and the session token storage are open.
  static std::optional<Photog> getFromLocal();
  // Replaces the local copy: the token into the credential store (an account without token removes the
  // item), then the record without secrets into the settings store.
  static QCoro::Task<> saveToLocal(Photog account);
  // Removes the record and the credential item.
  static QCoro::Task<> removeFromLocal();

  friend bool operator==(const Photog&, const Photog&) = default;
};
