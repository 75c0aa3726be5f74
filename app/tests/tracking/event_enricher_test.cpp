// The common fields of every event, the device id and the platform facts.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

#include "data/app_storage.h"
#include "service/tracking/event_enricher.h"
#include "service/tracking/tracking_event.h"
#include "tracking_fixture.h"

namespace tracking_test {
namespace {

// Builds enrichers over the clock, store and account that TrackingFixture holds, so a test
// prepares those first and then calls makeEnricher and init.
class EventEnricherTest : public TrackingFixture {
 protected:
  EventEnricher makeEnricher(TrackingPlatformInfo platform = {QStringLiteral("studio-mac"), QStringLiteral("Debian 12"),
                                                              QStringLiteral("zh_CN")}) {
    // The store is passed as a function that looks up _store at each call, not as a reference
    // taken once. The lambda captures the fixture, so an enricher must not outlive its test.
    return EventEnricher({_clock, [this]() -> AppKeyValueStore& { return *_store; }, std::move(platform), accountSource()});
  }
  // Lists the keys in the order the object holds them. This is only useful because TrackingJson
  // keeps insertion order; with sorted keys the order checks would compare alphabetical lists.
  static std::vector<std::string> keysOf(const TrackingJson& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
  }
};

TEST_F(EventEnricherTest, CommonFieldsComeFirstInTheirOrderThenTheEventsOwn) {
  // The app version and the platform name are read from the store, whereas the OS version and
  // locale come from the TrackingPlatformInfo given to the enricher. The expectations below check
  // both sources.
  _store->writeInMemory(QStringLiteral("versionName"), QStringLiteral("2.4.0"));
  _store->writeInMemory(QStringLiteral("platform"), QStringLiteral("linux"));
  // A real token is present here so that the check for an empty session_token has something to
  // catch.
  setSignedIn(TrackingAccount{42, std::nullopt, QStringLiteral("secret-token")});
  EventEnricher enricher = makeEnricher();
  enricher.init();

  TrackEventFields fields;
  fields.result = 1;
  fields.durationMs = 1500;
  const TrackingJson event = enricher.enrich(makeTrackEvent(QStringLiteral("jigsaw_task_finish"), QStringLiteral("jigsaw"), fields));

  // Fifteen common keys come first, then the event's own four. The optional fields left unset,
  // such as task_id, add no key at all, so this exact comparison also catches a stray null member.
  const std::vector<std::string> expectedKeys{
      "event_id", "event_time", "event_date", "device_id", "session_id", "app_version", "platform", "os_version",
      "locale", "seq_no", "actor_type", "actor_id", "owner_photog_id", "session_token", "login_mode",
      "event_name", "module_code", "result", "duration_ms"};
  EXPECT_EQ(keysOf(event), expectedKeys);
  EXPECT_EQ(event["event_time"], _clock->now().toMSecsSinceEpoch());
  EXPECT_EQ(event["event_date"], "2026-03-07");
  EXPECT_EQ(event["device_id"], enricher.deviceId().toStdString());
  EXPECT_EQ(event["session_id"], enricher.sessionId().toStdString());
  EXPECT_EQ(event["app_version"], "2.4.0");
  EXPECT_EQ(event["platform"], "linux");
  EXPECT_EQ(event["os_version"], "Debian 12");
  EXPECT_EQ(event["locale"], "zh_CN");
  EXPECT_EQ(event["seq_no"], 0);
  // The token is filled in only at upload; the enriched event never holds it.
  EXPECT_EQ(event["session_token"], "");
  EXPECT_EQ(event["result"], 1);
  EXPECT_EQ(event["duration_ms"], 1500);
}

TEST_F(EventEnricherTest, EveryEventGetsItsOwnIdAndTheNextSequenceNumber) {
  EventEnricher enricher = makeEnricher();
  enricher.init();
  // Accepts only version 4 UUIDs in lower case and without braces: the third group starts with the
  // version digit 4 and the fourth with 8, 9, a or b, the variant bits. QUuid's default text form
  // has braces and would not match.
  const QRegularExpression uuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  std::set<std::string> ids;
  for (int n = 0; n < 3; ++n) {
    const TrackingJson event = enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}));
    EXPECT_EQ(event["seq_no"], n);
    const auto id = event["event_id"].get<std::string>();
    EXPECT_TRUE(uuidV4.match(QString::fromStdString(id)).hasMatch()) << id;
    ids.insert(id);
  }
  // A repeated id would collapse in the set and leave fewer than three entries.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(uuidV4.match(enricher.sessionId()).hasMatch());

  // A new start is a new session counting from 0 again, on the same installation.
  const QString firstSession = enricher.sessionId();
  const QString deviceId = enricher.deviceId();
  enricher.init();
  EXPECT_NE(enricher.sessionId(), firstSession);
  EXPECT_EQ(enricher.deviceId(), deviceId);
  EXPECT_EQ(enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}))["seq_no"], 0);
}

// One sign-in state and the actor fields it must produce. With account 42 and no staff id, both
// the actor and the owner are 42. With staff id 7 the actor becomes 7 while the owner stays 42.
// Signed out, the fields are still sent, but empty. Ids are expected as strings, not numbers.
struct ActorCase {
  const char* name;
  std::optional<TrackingAccount> account;
  const char* actorType;
  const char* actorId;
  const char* ownerPhotogId;
  const char* loginMode;
};

// Each parameter runs as a test of its own with a fresh fixture, so no sign-in state carries over
// from one case to the next.
class ActorFieldsTest : public EventEnricherTest, public testing::WithParamInterface<ActorCase> {};

TEST_P(ActorFieldsTest, FollowTheLocalAccountAtTheTimeOfTheCall) {
  const auto& c = GetParam();
  setSignedIn(c.account);
  EventEnricher enricher = makeEnricher();
  enricher.init();
  const TrackingJson event = enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}));
  EXPECT_EQ(event["actor_type"], c.actorType);
  EXPECT_EQ(event["actor_id"], c.actorId);
  EXPECT_EQ(event["owner_photog_id"], c.ownerPhotogId);
  EXPECT_EQ(event["login_mode"], c.loginMode);
  EXPECT_EQ(event["session_token"], "");
}

// The last argument turns the case name into the test's suffix, as in
// Accounts/ActorFieldsTest.FollowTheLocalAccountAtTheTimeOfTheCall/staff. GoogleTest wants these
// names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Accounts, ActorFieldsTest,
    testing::Values(ActorCase{"none", std::nullopt, "", "", "", ""},
                    ActorCase{"photog", TrackingAccount{42, std::nullopt, QStringLiteral("t")}, "photog", "42", "42", "code_login"},
                    ActorCase{"staff", TrackingAccount{42, 7, QStringLiteral("t")}, "staff", "7", "42", "staff_code_login"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventEnricherTest, EventMembersAreThoseGivenAndReplaceCommonOnes) {
  EventEnricher enricher = makeEnricher();
  enricher.init();
  TrackEventFields withProps;
  // Set but empty is not the same as unset: this sends an empty object, while the bare event
  // further down has no event_props key.
  withProps.eventProps = QJsonObject{};
  withProps.taskId = QJsonValue(QStringLiteral("task-9"));
  withProps.errorMsg = QStringLiteral("失败");
  const TrackingJson given = enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), withProps));
  EXPECT_EQ(given["event_props"], TrackingJson::object());  // an empty map goes out as an empty object
  EXPECT_EQ(given["task_id"], "task-9");
  EXPECT_EQ(given["error_msg"], "失败");
  EXPECT_FALSE(given.contains("result"));

  const TrackingJson bare = enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}));
  for (const char* key : {"task_id", "result", "duration_ms", "error_msg", "event_props"}) EXPECT_FALSE(bare.contains(key)) << key;

  TrackingJson overriding = makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {});
  overriding["platform"] = "custom";
  const TrackingJson replaced = enricher.enrich(overriding);
  EXPECT_EQ(replaced["platform"], "custom");
  // Index 6 is the place of platform among the common fields, counting event_id as 0. The event's
  // value wins, but the key keeps its position.
  EXPECT_EQ(keysOf(replaced)[6], "platform");  // replaced in place, not appended
}

// A moment, in whatever offset, and the UTC date expected for it. Only month and day are padded:
// the year 987 stays 987 and does not become 0987.
struct DateCase {
  QDateTime time;
  const char* date;
};

TEST_F(EventEnricherTest, EventDateIsTheUtcDateWithTwoDigitMonthAndDay) {
  const std::vector<DateCase> cases{
      {QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC), "2026-01-05"},
      {QDateTime(QDate(2026, 11, 23), QTime(23, 59), Qt::UTC), "2026-11-23"},
      // 01:00 at UTC+8 is still the previous day in UTC.
      {QDateTime(QDate(2026, 3, 7), QTime(1, 0), Qt::OffsetFromUTC, 8 * 3600), "2026-03-06"},
      {QDateTime(QDate(987, 12, 31), QTime(0, 0), Qt::UTC), "987-12-31"}};
  for (const auto& c : cases) {
    // The clock is swapped before makeEnricher because the enricher is handed the clock when it is
    // built.
    _clock = std::make_shared<ManualClock>(c.time);
    EventEnricher enricher = makeEnricher();
    enricher.init();
    const TrackingJson event = enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}));
    EXPECT_EQ(event["event_date"], c.date);
    // The milliseconds mark an instant, so the offset plays no part: 01:00 at UTC+8 and 17:00 UTC
    // the day before give the same number.
    EXPECT_EQ(event["event_time"], c.time.toMSecsSinceEpoch());
  }
}

TEST(EventEnricherPadTest, PadsToTwoDigits) {
  // Two digits are a minimum width, so 123 comes back whole and is not cut.
  const std::vector<std::pair<int, const char*>> cases{{0, "00"}, {7, "07"}, {10, "10"}, {123, "123"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(EventEnricher::pad(value), QString::fromLatin1(text));
}

TEST_F(EventEnricherTest, DeviceIdIsMadeOnceAndStored) {
  EventEnricher enricher = makeEnricher();
  enricher.init();
  // "d_" and the first 16 hex digits of SHA-256("studio-mac_linux_Debian 12"), computed with another tool.
  EXPECT_EQ(enricher.deviceId(), QStringLiteral("d_77aa09031d74160a"));
  // The id must reach the store, because the second enricher below shares nothing else with the
  // first that could give it the same id.
  EXPECT_EQ(_store->readString(QStringLiteral("tracking_device_id")), enricher.deviceId());

  // Another platform text later does not change the stored id.
  EventEnricher later = makeEnricher({QStringLiteral("other"), QStringLiteral("Debian 13"), QStringLiteral("en_US")});
  later.init();
  EXPECT_EQ(later.deviceId(), enricher.deviceId());
}

TEST_F(EventEnricherTest, StoredDeviceIdIsUsedUnchangedUnlessEmpty) {
  const std::vector<std::pair<QJsonValue, bool>> cases{{QStringLiteral("whatever-form"), true},
                                                       {QStringLiteral(""), false},
                                                       {QJsonValue(12), false}};
  for (const auto& [stored, kept] : cases) {
    // Overwrites whatever the round before left under the key, including an id generated there.
    // The number 12 shows that a value that is not a string is replaced like a missing id.
    _store->write(QStringLiteral("tracking_device_id"), stored);
    EventEnricher enricher = makeEnricher();
    enricher.init();
    if (kept) {
      EXPECT_EQ(enricher.deviceId(), stored.toString());
    } else {
      // 18 characters are the prefix d_ and 16 hex digits.
      EXPECT_EQ(enricher.deviceId().size(), 18);
      EXPECT_TRUE(enricher.deviceId().startsWith(QStringLiteral("d_")));
      EXPECT_EQ(_store->readString(QStringLiteral("tracking_device_id")), enricher.deviceId());
    }
  }
}

TEST(TrackingHostNameTest, FallsBackInOrder) {
  // Names are tried from left to right. An empty computer name is passed over just like an absent
  // one, and the literal unknown is the last resort when the machine name is empty too.
  struct Case {
    std::optional<QString> computerName;
    std::optional<QString> hostName;
    QString machine;
    QString expected;
  };
  const std::vector<Case> cases{
      {QStringLiteral("pc"), QStringLiteral("host"), QStringLiteral("machine"), QStringLiteral("pc")},
      {std::nullopt, QStringLiteral("host"), QStringLiteral("machine"), QStringLiteral("host")},
      {QStringLiteral(""), QStringLiteral("host"), QStringLiteral("machine"), QStringLiteral("host")},
      {std::nullopt, std::nullopt, QStringLiteral("machine"), QStringLiteral("machine")},
      {std::nullopt, std::nullopt, QString(), QStringLiteral("unknown")}};
  for (const auto& c : cases) EXPECT_EQ(trackingHostName(c.computerName, c.hostName, c.machine), c.expected);
}

TEST_F(EventEnricherTest, FailsWithTheStoresErrorWhenItIsNotOpen) {
  bool open = false;
  EventEnricher enricher({_clock,
                          [&]() -> AppKeyValueStore& {
                            if (!open) throw AppStorageStateError();
                            return *_store;
                          },
                          {},
                          accountSource()});
  EXPECT_THROW(enricher.init(), AppStorageStateError);
  open = true;
  // A failed init leaves the enricher usable: the same object succeeds once the store opens.
  // Closing it again afterwards shows that enrich goes back to the store itself and passes its
  // error on.
  enricher.init();
  open = false;
  // Written out instead of EXPECT_THROW because the message is checked as well; ADD_FAILURE covers
  // the case where nothing is thrown.
  try {
    enricher.enrich(makeTrackEvent(QStringLiteral("a"), QStringLiteral("b"), {}));
    ADD_FAILURE() << "enrich did not fail";
  } catch (const AppStorageStateError& error) {
    EXPECT_STREQ(error.what(), "initAppStorage 未先执行");
  }
}

}  // namespace
}  // namespace tracking_test
