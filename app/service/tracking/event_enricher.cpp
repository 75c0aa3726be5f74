/*
 * Wraps a tracking event in the common fields: ids, time, device, app and actor. init sets the
 * session id, the device id and the counter, so it has to run before enrich. The store, clock and
 * account are consulted anew for each event, so a changed login shows in the next one.
 */
#include "service/tracking/event_enricher.h"

#include <QUuid>

#include "data/app_storage.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"

namespace {

QString storedText(const AppKeyValueStore& store, const char* key) {
  // A missing key reads as an empty string, so the event still carries the field.
  return store.readString(QString::fromLatin1(key)).value_or(QString());
}

QString utcDate(const QDateTime& time) {
  // The day is taken in UTC: 01:00 on 5 March at UTC+8 gives 4 March.
  const QDate date = time.toUTC().date();
  return QStringLiteral("%1-%2-%3").arg(date.year()).arg(EventEnricher::pad(date.month()), EventEnricher::pad(date.day()));
}

struct ActorFields {
  QString actorType;
  QString actorId;
  QString ownerPhotogId;
  QString loginMode;
};

ActorFields actorFields(const std::optional<TrackingAccount>& account) {
  // Without an account all four fields are empty. Photographer 7 alone gives actor and owner "7";
  // with staff member 12 the actor is "12" and the owner stays "7".
  if (!account) return {};
  const QString owner = QString::number(account->photogId);
  if (account->staffId)
    return {QStringLiteral("staff"), QString::number(*account->staffId), owner, QStringLiteral("staff_code_login")};
  return {QStringLiteral("photog"), owner, owner, QStringLiteral("code_login")};
}

}  // namespace

QString newTrackingUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

EventEnricher::EventEnricher(EventEnricherDeps deps) : _deps(std::move(deps)) {}

QString EventEnricher::pad(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

void EventEnricher::init() {
  AppKeyValueStore& store = _deps.store();
  _sessionId = newTrackingUuid();
  _seqNo = 0;
  _deviceId = getOrCreateTrackingDeviceId(store, _deps.platform);
}

TrackingJson EventEnricher::enrich(const TrackingJson& event) {
  const AppKeyValueStore& store = _deps.store();
  // Read once, so event_time and event_date describe the same instant.
  const QDateTime now = _deps.clock->now();
  const ActorFields actor = actorFields(_deps.account ? _deps.account() : std::nullopt);

  TrackingJson enriched = TrackingJson::object();
  enriched["event_id"] = toTrackingJson(newTrackingUuid());
  enriched["event_time"] = now.toMSecsSinceEpoch();
  enriched["event_date"] = toTrackingJson(utcDate(now));
  enriched["device_id"] = toTrackingJson(_deviceId);
  enriched["session_id"] = toTrackingJson(_sessionId);
  enriched["app_version"] = toTrackingJson(storedText(store, app_storage_keys::kVersionName));
  enriched["platform"] = toTrackingJson(storedText(store, app_storage_keys::kPlatform));
  enriched["os_version"] = toTrackingJson(_deps.platform.osVersion);
  enriched["locale"] = toTrackingJson(_deps.platform.locale);
  // Counts up after use: the first event following init gets 0, the next 1.
  enriched["seq_no"] = _seqNo++;
  enriched["actor_type"] = toTrackingJson(actor.actorType);
  enriched["actor_id"] = toTrackingJson(actor.actorId);
  enriched["owner_photog_id"] = toTrackingJson(actor.ownerPhotogId);
  enriched["session_token"] = "";
  enriched["login_mode"] = toTrackingJson(actor.loginMode);
  // The event's own fields are copied last and so replace common ones of the same name; an event
  // that is not an object adds nothing.
  if (event.is_object())
    for (const auto& [key, value] : event.items()) enriched[key] = value;
  return enriched;
}
