// What telemetry needs of the signed-in account: who acts (for the actor fields of an event) and the
// session token (filled into events only in memory, at upload). Read afresh for every event and upload.
#pragma once

#include <QString>

#include <functional>
#include <optional>

struct TrackingAccount {
  qint64 photogId = 0;
  std::optional<qint64> staffId;  // set when signed in as a staff member
  QString sessionToken;           // "" when the account has none
};

// The local account, or none when nobody is signed in.
using TrackingAccountSource = std::function<std::optional<TrackingAccount>()>;
