// Adds the common fields to every telemetry event: identity of the event, the run and the installation,
// the app and platform, and who acts. Reads the clock, the settings store and the local account on every
// call, so each event carries the values of the moment it was tracked.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"
#include "service/tracking/tracking_account.h"
#include "service/tracking/tracking_device_id.h"
#include "service/tracking/tracking_json.h"

class AppClock;
class AppKeyValueStore;

struct EventEnricherDeps {
  std::shared_ptr<AppClock> clock;
  // The open settings store; throws AppStorageStateError when it is not open.
  std::function<AppKeyValueStore&()> store;
  TrackingPlatformInfo platform;
  TrackingAccountSource account;
};

class APP_EXPORT EventEnricher {
 public:
  explicit EventEnricher(EventEnricherDeps deps);

  // Starts a run: a new session id, the sequence from 0, and the installation's device id (made and stored
  // on first use). Throws the store's error when it is not open.
  void init();

  // The common fields in their fixed order, then the event's own members (which replace a common field of
  // the same key). "session_token" is always the empty text here: the token is filled in only at upload,
  // so it never reaches the local queue. Throws the store's error when it is not open.
  TrackingJson enrich(const TrackingJson& event);

  const QString& sessionId() const { return _sessionId; }
  const QString& deviceId() const { return _deviceId; }
  qint64 seqNo() const { return _seqNo; }

  // Decimal text left-padded with "0" to two characters.
  static QString pad(int value);

 private:
  EventEnricherDeps _deps;
  QString _sessionId;
  QString _deviceId;
  qint64 _seqNo = 0;
};

// A new UUID version 4 in its usual text form, without braces.
APP_EXPORT QString newTrackingUuid();
