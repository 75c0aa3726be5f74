// The pick service over its WebSocket server on [::1], a real database and Debian's python3-websockets as
// the browsers: the link's check when opening and later, the snapshot, photo messages brought into range
// and sent to every connection, the package rules of the selection and the confirmation, messages handled
// in order under the rate limit, a browser that stops reading or sends too much, and the close of
// everything on dispose.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <vector>

#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "server/manual_server_clock.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "utils/app_key_value_store.h"
#include "utils/event_bus.h"

namespace {

using nlohmann::json;
using server_test::WsSessionClient;

// Fixture that puts a real PickServerService behind a listener on the IPv6 loopback. A test drives
// it from outside with WsSessionClient, then checks three places: what the sockets received, what
// the database rows hold, and which remote sync events reached syncs. Two clocks are in play:
// clock() is handed to the service and tests advance it for the rate limits, while serverClock is
// handed to the listener and is never advanced.
class PpPickWsTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    // The service reaches the store through a lambda that reads the fixture's pointer when called,
    // so the store has to be opened before it and must outlive it.
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock(),
                                                  &events);
    // A clock that stands still: no connection ends for being slow, only by the service's own rules.
    auto bound = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, service->buildWsHandler(), serverClock);
    // Port 0 lets the system pick a free port, which clients read back from the listener. When
    // binding fails, the fatal assertion ends SetUp and the test body is skipped, but TearDown
    // still runs with a null listener.
    ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
    listener = std::move(*bound);
    // The subscription is kept in a member so that it lasts for the whole test; the handler
    // captures this and appends to syncs.
    remoteSyncs = events.on(QString::fromLatin1(kPpPickRemoteSyncEvent), [this](const QVariant& value) {
      syncs.push_back(value.value<PpPickRemoteSyncPayload>());
    });
  }
  void TearDown() override {
    // The order matters. The listener holds the service's handler, so it goes first; settle() then
    // lets the work already begun finish, while service and store are still there. The store goes
    // last because the service's lambda dereferences it.
    listener.reset();
    settle();
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
  }

  // Runs the event loop until the service has no work left.
  void settle() {
    // The wait is bounded: 200 rounds of 10 ms, about two seconds, after which it returns even if
    // the service is still busy. A null service ends it at once, which covers a SetUp that failed
    // early.
    for (int round = 0; round < 200 && service && service->busy(); ++round) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }

  // Makes sure the project has a token before building the path, so a test needs no separate step
  // to hand out a link.
  QString link(std::int64_t projectId) {
    return QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(projectId).arg(await(service->ensureProjectToken(projectId)));
  }
  // A browser on the project's link that has read its snapshot.
  std::unique_ptr<WsSessionClient> browser(std::int64_t projectId) {
    // Reading the snapshot here leaves the connection's queue empty, so the next message a test
    // reads is the answer to what the test did. The checks are EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    auto client = std::make_unique<WsSessionClient>(listener->port(), link(projectId));
    EXPECT_EQ(client->greeting(), QStringLiteral("open"));
    EXPECT_EQ(json::parse(client->message().toStdString(), nullptr, false).value("type", ""), "snapshot");
    return client;
  }
  // With exceptions turned off, text that is not JSON gives a discarded value instead of a parse
  // error. That value is not an object, so calling value() on it still throws and fails the test.
  static json parsed(const QByteArray& text) { return json::parse(text.toStdString(), nullptr, false); }
  // The row has to exist, since the result is dereferenced directly; the same holds for the
  // project in phase().
  PpImage photo(std::int64_t id) { return *await(PpImageRepository(database()).getImageById(id)); }
  std::int64_t phase(std::int64_t projectId) { return await(PpProjectRepository(database()).getProject(projectId))->pickPhase; }
  // A settings row made from a preset with an optional package and, when asked, a required one.
  std::vector<std::int64_t> withPackages(std::int64_t projectId, bool required, std::int64_t allowMulti) {
    // The preset is named after the project's id, so two projects in one test get presets with
    // different names.
    const std::int64_t preset = addPreset(QStringLiteral("p%1").arg(projectId));
    addPresetPackage(preset, QStringLiteral("加修"), 0);
    if (required) addPresetPackage(preset, QStringLiteral("必选"), 1, 0, 1);
    // The packages are added to the preset before this call because the project's own packages are
    // made from the preset here. Later the ids are read from the project's list, since a browser
    // must send those and not the preset's. Tests rely on the order: index 0 is the optional
    // package, index 1 the required one.
    PpProjectSettings settings = await(PpSettingsRepository(database()).createProjectSettingsFromPickPreset(projectId, preset));
    settings.upsellEnabled = 1;
    settings.upsellPackagesAllowMulti = allowMulti;
    await(PpSettingsRepository(database()).updateProjectSettings(settings));
    std::vector<std::int64_t> ids;
    for (const auto& package : await(PpProjectUpsellPackageRepository(database()).listByProject(projectId)))
      ids.push_back(package.id);
    return ids;
  }
  // Reads the selection back from the database rather than from a snapshot, so it shows what was
  // really stored. The project needs a settings row.
  std::set<std::int64_t> storedSelection(std::int64_t projectId) {
    return PpSettingsRepository::decodeSelectedUpsellPackageIds(
        await(PpSettingsRepository(database()).getProjectSettings(projectId))->selectedUpsellPackageIds);
  }

  // Shared with the listener and kept apart from the service's clock(), so advancing the rate
  // limit windows cannot time out a connection.
  std::shared_ptr<server_test::ManualServerClock> serverClock = std::make_shared<server_test::ManualServerClock>();
  EventBus events;
  EventSubscription remoteSyncs;
  // Filled by the handler in SetUp in the order the events arrive. Tests that count events per
  // message clear it before sending.
  std::vector<PpPickRemoteSyncPayload> syncs;
  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  std::unique_ptr<WsListener> listener;
};

// A bad token is refused after the WebSocket has opened, with close code 4001, because a browser's
// script cannot read the HTTP status of a failed handshake. A wrong path never becomes a WebSocket
// and gets a plain 404.
TEST_F(PpPickWsTest, OnlyAValidLinkOnThePickPathIsServed) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  const QString token = await(service->ensureProjectToken(id));
  struct Case {
    QString pathAndQuery;
    QString greeting;
    QString first;
  };
  const QString refused = QStringLiteral("closed 4001 pick_token_invalid");
  // The third case puts an x after the id: the number must be refused as a whole, not read up to
  // the first bad character. The fourth pairs a genuine token with another project's id, so a
  // token opens its own project alone. The last shows that a trailing slash on the path is
  // accepted.
  const std::vector<Case> cases = {
      {QStringLiteral("/pick/ws?projectId=%1").arg(id), QStringLiteral("open"), refused},
      {QStringLiteral("/pick/ws?projectId=%1&t=wrong").arg(id), QStringLiteral("open"), refused},
      {QStringLiteral("/pick/ws?projectId=%1x&t=%2").arg(id).arg(token), QStringLiteral("open"), refused},
      {QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(id + 1).arg(token), QStringLiteral("open"), refused},
      {QStringLiteral("/pick/wsx?projectId=%1&t=%2").arg(id).arg(token), QStringLiteral("status 404"), {}},
      {QStringLiteral("/pick/ws/?projectId=%1&t=%2").arg(id).arg(token), QStringLiteral("open"), QStringLiteral("msg")},
  };
  for (const Case& test : cases) {
    WsSessionClient client(listener->port(), test.pathAndQuery);
    ASSERT_EQ(client.greeting(), test.greeting) << test.pathAndQuery.toStdString();
    if (test.greeting != u"open") continue;
    // A prefix check serves both outcomes: the complete close text for a refusal, and just the
    // start of a message for the accepted link, whose content is tested elsewhere.
    EXPECT_TRUE(client.receive().startsWith(test.first)) << test.pathAndQuery.toStdString();
  }
  settle();
  // A refused connection must leave no channel behind, or broadcasts would go on to it.
  EXPECT_TRUE(service->channels(id + 1).empty());
}

TEST_F(PpPickWsTest, ASourceThatKeepsGuessingIsToldToWaitWhileValidLinksStillOpen) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  const QString guess = QStringLiteral("/pick/ws?projectId=%1&t=guess").arg(id);
  const QString invalid = QStringLiteral("closed 4001 pick_token_invalid");
  // The service's clock does not move during this loop, so all the failures fall at the same
  // instant and the window can be worked out exactly below.
  for (int i = 0; i < PpBadTokenLimiter::kFailuresAllowed; ++i) {
    WsSessionClient client(listener->port(), guess);
    ASSERT_EQ(client.receive(), invalid) << i;
  }
  settle();
  {
    // This client comes from the same address as the guesses, after the allowance is used up. The
    // limit must therefore hold back bad tokens and not the address as a whole, or people sharing
    // an address could lock each other out.
    WsSessionClient client(listener->port(), link(id));
    EXPECT_EQ(parsed(client.message()).value("type", ""), "snapshot") << "a valid link was refused";
  }
  settle();
  clock()->advanceBy(15'000);
  {
    WsSessionClient client(listener->port(), guess);
    // The guesses were made at 0 s and the clock now stands at 15 s, so 45 s to wait means the
    // window ends 60 s after them.
    EXPECT_EQ(client.receive(), QStringLiteral("closed 4029 pick_rate_limited retry_after=45"));
  }
  settle();
  // Once a full window has passed, the same guess gets the ordinary refusal again instead of the
  // request to wait.
  clock()->advanceBy(PpBadTokenLimiter::kWindowMs);
  WsSessionClient client(listener->port(), guess);
  EXPECT_EQ(client.receive(), invalid);
}

TEST_F(PpPickWsTest, SnapshotOnOpeningHoldsTheProjectWithoutPathsOrASettingsRow) {
  const std::int64_t id = addProject(QStringLiteral("婚礼"));
  addImage(id, QStringLiteral("IMG_10.jpg"));
  addImage(id, QStringLiteral("IMG_2.jpg"));
  WsSessionClient client(listener->port(), link(id));
  const json snapshot = parsed(client.message());
  EXPECT_EQ(snapshot["type"], "snapshot");
  EXPECT_EQ(snapshot["projectId"], id);
  EXPECT_EQ(snapshot["projectName"], "婚礼");
  // No settings row was created, so the settings hold nothing but an empty package list. The
  // comparison is with the whole object, so any added default would fail here.
  EXPECT_EQ(snapshot["settings"], json::parse(R"({"upsellPackages":[]})"));
  ASSERT_EQ(snapshot["photos"].size(), 2u);
  // The photos were added in the other order, and a plain text comparison would put IMG_10 first
  // as well. Getting IMG_2 first shows that digits in names are compared as numbers.
  EXPECT_EQ(snapshot["photos"][0]["name"], "IMG_2.jpg");
  EXPECT_EQ(snapshot["photos"][1]["name"], "IMG_10.jpg");
  // The file's path on the photographer's machine must not reach the browser.
  EXPECT_FALSE(snapshot["photos"][0].contains("path"));
  EXPECT_EQ(service->channels(id).size(), 1u);
}

TEST_F(PpPickWsTest, PhotoMessagesStoreValuesInRangeAndEveryConnectionGetsThePatch) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  // Both texts start filled so that the message carrying only tags has something to clear: the
  // missing remark has to end up null, not stay "old".
  await(PpImageRepository(database()).updateImageTagsAndRemark(photoId, QStringLiteral("old"), QStringLiteral("old")));
  auto sender = browser(id);
  auto other = browser(id);
  struct Case {
    const char* message;  // %1: the photo's id
    std::function<QString(const PpImage&)> stored;
    QString expected;
  };
  const auto number = [](std::int64_t value) { return QString::number(value); };
  // Numbers are cut towards zero and then brought into range: 3.9 gives 3, 9 gives 5, -2.5 gives
  // 0, and a recommended value of 5 gives 1. Ids are accepted as a string, an integer or a whole
  // number written with .0, and a flag sent as the string "2" counts as 2.
  const std::vector<Case> cases = {
      {R"({"type":"setStars","imageId":"%1","stars":3.9})", [&](const PpImage& p) { return number(p.stars); }, "3"},
      {R"({"type":"setStars","imageId":%1,"stars":9})", [&](const PpImage& p) { return number(p.stars); }, "5"},
      {R"({"type":"setStars","imageId":%1,"stars":-2.5})", [&](const PpImage& p) { return number(p.stars); }, "0"},
      {R"({"type":"setRecommended","imageId":%1,"recommended":5})", [&](const PpImage& p) { return number(p.recommended); }, "1"},
      {R"({"type":"setStatus","imageId":%1,"status":4})", [&](const PpImage& p) { return number(p.status); }, "1"},
      {R"({"type":"setFlag","imageId":%1,"flag":-3})", [&](const PpImage& p) { return number(p.flag); }, "0"},
      {R"({"type":"setFlag","imageId":%1.0,"flag":"2"})", [&](const PpImage& p) { return number(p.flag); }, "2"},
      {R"({"type":"setTagsRemark","imageId":%1,"tags":"a"})",
       [](const PpImage& p) { return p.tags.value_or("null") + u'|' + p.remark.value_or("null"); }, "a|null"},
      // Control characters are taken out; the text goes on past a NUL.
      {R"({"type":"setTagsRemark","imageId":%1,"tags":"evil\u0000.jpg","remark":"x\u0000y\u0007z\nw"})",
       [](const PpImage& p) { return p.tags.value_or("null") + u'|' + p.remark.value_or("null"); }, "evil.jpg|xyz\nw"},
  };
  for (const Case& test : cases) {
    const QByteArray message = QString::fromLatin1(test.message).arg(photoId).toUtf8();
    // Cleared for each case, so the size check below proves that one message raises exactly one
    // event.
    syncs.clear();
    sender->send(message);
    const json patch = parsed(sender->message());
    ASSERT_EQ(patch.value("type", ""), "patch") << message.toStdString();
    EXPECT_EQ(patch["photos"][0]["id"], photoId);
    // The second browser has to be read in every round too; otherwise its queue would still hold
    // the previous patch and the comparison would be off by one. The sender gets the same patch as
    // everyone else, so it also learns the corrected value.
    EXPECT_EQ(parsed(other->message()), patch) << message.toStdString();
    EXPECT_EQ(test.stored(photo(photoId)), test.expected) << message.toStdString();
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0], (PpPickRemoteSyncPayload{id, false, photoId, false}));
  }
}

TEST_F(PpPickWsTest, MessagesThatNameNothingOfTheProjectChangeAndSendNothing) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  // Both photos start at 2 stars rather than 0, so a message without stars that was wrongly stored
  // as 0 would be noticed, as would the 4 sent for the foreign photo.
  const std::int64_t foreign = addImage(addProject(QStringLiteral("other")), QStringLiteral("x.jpg"), 0, 2);
  const std::int64_t own = addImage(id, QStringLiteral("a.jpg"), 0, 2);
  auto client = browser(id);
  // In turn: another project's photo, a missing value, a boolean as id (which must not be taken
  // for the number 1), an unknown type, text that is not JSON, and a confirmation with nothing
  // picked.
  for (const QByteArray& message :
       {QByteArray(R"({"type":"setStars","imageId":)" + QByteArray::number(foreign) + R"(,"stars":4})"),
        QByteArray(R"({"type":"setStars","imageId":)" + QByteArray::number(own) + R"(})"),
        QByteArray(R"({"type":"setStars","imageId":true,"stars":4})"), QByteArray(R"({"type":"deleteAll"})"),
        QByteArray("not json"), QByteArray(R"({"type":"confirmPick","selectedPackageIds":[]})")}) {
    client->send(message);
    // Silence can only be shown by waiting, so each message costs half a second. The connection
    // must survive as well: a close would be received here instead of "none".
    EXPECT_EQ(client->receive(0.5), QStringLiteral("none")) << message.toStdString();
  }
  EXPECT_EQ(photo(foreign).stars, 2);
  EXPECT_EQ(photo(own).stars, 2);
  EXPECT_EQ(phase(id), pp_pick_phase::kNotStarted);  // nothing picked: no confirmation
  EXPECT_TRUE(syncs.empty());
}

TEST_F(PpPickWsTest, StarInAConfirmedProjectReopensThePickForEveryone) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  await(PpProjectRepository(database()).updatePickPhase(id, pp_pick_phase::kPicked));
  auto sender = browser(id);
  auto other = browser(id);
  sender->send(R"({"type":"setStars","imageId":)" + QByteArray::number(photoId) + R"(,"stars":2})");
  // Order is part of the contract: the snapshot with the reopened phase comes first, then the
  // patch with the stars. Both browsers see the same sequence.
  for (WsSessionClient* client : {sender.get(), other.get()}) {
    const json snapshot = parsed(client->message());
    EXPECT_EQ(snapshot.value("type", ""), "snapshot");
    EXPECT_EQ(snapshot["pickPhase"], pp_pick_phase::kPicking);
    const json patch = parsed(client->message());
    EXPECT_EQ(patch.value("type", ""), "patch");
    EXPECT_EQ(patch["photos"][0]["stars"], 2);
  }
  EXPECT_EQ(phase(id), pp_pick_phase::kPicking);
  // Two messages go to the browsers but only one event is raised. Its second field is true here,
  // where the phase changed, and false for the plain photo edits tested above.
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0], (PpPickRemoteSyncPayload{id, true, photoId, false}));
}

TEST_F(PpPickWsTest, PackageChoicesKeepOnlyTheProjectsPackagesAndOneChoiceWhereOnlyOneIsAllowed) {
  const std::int64_t multi = addProject(QStringLiteral("multi"));
  const std::vector<std::int64_t> multiIds = withPackages(multi, true, 1);
  const std::int64_t single = addProject(QStringLiteral("single"));
  const std::vector<std::int64_t> singleIds = withPackages(single, true, 0);
  ASSERT_EQ(multiIds.size(), 2u);
  ASSERT_EQ(singleIds.size(), 2u);
  // Appends 99999 to both ids, an id that belongs to neither project, so every list sent contains
  // something that must be dropped.
  const auto ids = [](std::int64_t a, std::int64_t b) {
    return "[" + QByteArray::number(a) + "," + QByteArray::number(b) + ",99999]";
  };
  {
    auto client = browser(multi);
    client->send(R"({"type":"setSelectedUpsellPackages","packageIds":)" + ids(multiIds[0], singleIds[0]) + "}");
    EXPECT_EQ(parsed(client->message()).value("type", ""), "snapshot");
    // Sent were the project's optional package, a package of the other project and 99999. The last
    // two are dropped, and the required package is added although the browser left it out.
    EXPECT_EQ(storedSelection(multi), (std::set<std::int64_t>{multiIds[0], multiIds[1]}));
  }
  {
    auto client = browser(single);
    client->send(R"({"type":"setSelectedUpsellPackages","packageIds":)" + ids(singleIds[0], singleIds[1]) + "}");
    EXPECT_EQ(parsed(client->message()).value("type", ""), "snapshot");
    // Both of the project's packages were sent but one is allowed. The required one takes the
    // place and the optional one gives way, although it came first in the list.
    EXPECT_EQ(storedSelection(single), (std::set<std::int64_t>{singleIds[1]}));
  }
  // Confirming applies the same rules before the gate and before storing.
  addImage(multi, QStringLiteral("a.jpg"), 1, 3, 1);
  addImage(single, QStringLiteral("a.jpg"), 1, 3, 1);
  // Each project was just given a picked photo, because a confirmation with nothing picked gets no
  // answer at all and the read below would wait in vain.
  for (const auto& [project, sent, expected] :
       {std::tuple{multi, ids(multiIds[0], singleIds[0]), std::set<std::int64_t>{multiIds[0], multiIds[1]}},
        std::tuple{single, ids(singleIds[0], singleIds[1]), std::set<std::int64_t>{singleIds[1]}}}) {
    auto client = browser(project);
    client->send(R"({"type":"confirmPick","selectedPackageIds":)" + sent + "}");
    const json snapshot = parsed(client->message());
    EXPECT_EQ(snapshot.value("type", ""), "snapshot");
    EXPECT_EQ(snapshot["pickPhase"], pp_pick_phase::kPicked);
    EXPECT_EQ(storedSelection(project), expected);
    EXPECT_EQ(phase(project), pp_pick_phase::kPicked);
  }
}

TEST_F(PpPickWsTest, ConfirmingWhatCanNeverBeConfirmedAnswersOnlyTheSender) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t preset = addPreset(QStringLiteral("zero"));
  PpProjectSettings settings = await(PpSettingsRepository(database()).createProjectSettingsFromPickPreset(id, preset));
  // No photo is included, none can be added one by one, and the preset has no packages. The single
  // picked photo is therefore already over the limit with no way to cover it, whatever the browser
  // selects.
  settings.baseSelectableCount = 0;
  settings.upsellPerPhotoExtra = 0;
  await(PpSettingsRepository(database()).updateProjectSettings(settings));
  addImage(id, QStringLiteral("a.jpg"), 1, 3, 1);
  auto sender = browser(id);
  auto other = browser(id);
  sender->send(R"({"type":"confirmPick","selectedPackageIds":[]})");
  EXPECT_EQ(parsed(sender->message()), json::parse(R"({"type":"error","message":"当前选片方案无法确认，请联系摄影师"})"));
  // The failure concerns the person who pressed confirm, and nothing was changed, so the other
  // browser must hear nothing.
  EXPECT_EQ(other->receive(0.5), QStringLiteral("none"));
  EXPECT_EQ(phase(id), pp_pick_phase::kNotStarted);
}

TEST_F(PpPickWsTest, RevokedLinkClosesAtOnceAndAnExpiredOneAtItsNextMessageOrSend) {
  const std::int64_t revoked = addProject(QStringLiteral("revoked"));
  auto first = browser(revoked);
  await(PpProjectRepository(database()).setRemotePickToken(revoked, std::nullopt, std::nullopt));
  // Clearing the token in the database does not by itself reach open sockets; this call checks the
  // project's connections again and closes those whose token no longer holds.
  service->closeInvalidTokenConnections(revoked);
  EXPECT_EQ(first->receive(), QStringLiteral("closed 4001 pick_token_invalid"));

  const std::int64_t expired = addProject(QStringLiteral("expired"));
  const std::int64_t photoId = addImage(expired, QStringLiteral("a.jpg"));
  auto sender = browser(expired);
  auto listener2 = browser(expired);
  // Expiry is set one millisecond in the past and nobody tells the service, so the connections
  // stay open until something makes it check the link again.
  await(PpProjectRepository(database()).setRemotePickTokenExpiresAt(expired, nowMs() - 1));
  sender->send(R"({"type":"setStars","imageId":)" + QByteArray::number(photoId) + R"(,"stars":4})");
  EXPECT_EQ(sender->receive(), QStringLiteral("closed 4001 pick_token_invalid"));
  // The link is checked before the message is handled, so the 4 stars sent over the expired link
  // are not stored.
  EXPECT_EQ(photo(photoId).stars, 0);
  // The silent browser is found out from the sending side: the broadcast checks its link first and
  // closes it instead of delivering the snapshot.
  service->broadcastSnapshot(expired);
  EXPECT_EQ(listener2->receive(), QStringLiteral("closed 4001 pick_token_invalid"));
  settle();
  EXPECT_TRUE(service->channels(revoked).empty());
  EXPECT_TRUE(service->channels(expired).empty());
}

TEST_F(PpPickWsTest, ABurstIsHandledInOrderAndWhatExceedsTheRateIsDropped) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  auto client = browser(id);
  // The manual clock stands still: the burst allowance of 100 is all there is.
  client->burst(150, R"({"type":"setTagsRemark","imageId":)" + QByteArray::number(photoId) + R"(,"remark":"{i}"})");
  // Each handled message sends a patch of the photo's row as it is when the patch is read: on a busy machine
  // the next message may be stored first, so a patch can carry a later remark, never an earlier one.
  int previous = -1;
  for (int i = 0; i < 100; ++i) {
    const json patch = parsed(client->message());
    ASSERT_EQ(patch.value("type", ""), "patch") << i;
    const int remark = std::stoi(patch["photos"][0]["remark"].get<std::string>());
    // The lower bound joins two rules: patch number i is sent after message i was stored, so it
    // shows at least i, and remarks never go back. For example, if patch 4 already shows 6, patch
    // 5 must show 6 or more.
    ASSERT_GE(remark, std::max(previous, i)) << i;
    ASSERT_LE(remark, 99) << i;
    previous = remark;
  }
  // The bounds in the loop leave only 99 for the last patch. Of remarks 0 to 149 the first hundred
  // were handled, and the fifty after them were dropped without an answer or a close.
  EXPECT_EQ(previous, 99);
  EXPECT_EQ(client->receive(0.5), QStringLiteral("none"));
  EXPECT_EQ(photo(photoId).remark, QStringLiteral("99"));
  // A second later twenty more are handled.
  clock()->advanceBy(1'000);
  client->burst(30, R"({"type":"setStars","imageId":)" + QByteArray::number(photoId) + R"(,"stars":1})");
  // One second gives back twenty messages, so of the thirty sent ten are dropped. All set the same
  // star value, which shows that a message repeating the stored value still sends a patch. The
  // loop ends at the first half second of silence.
  int patches = 0;
  while (client->receive(0.5).startsWith(QStringLiteral("msg "))) ++patches;
  EXPECT_EQ(patches, 20);
}

TEST_F(PpPickWsTest, ABrowserThatStopsReadingIsLetGoWhileOthersStillReceive) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  std::vector<PpImage> rows;
  for (int i = 0; i < 2'000; ++i) {
    PpImage row;
    row.projectId = id;
    row.path = QStringLiteral("/x/%1.jpg").arg(i);
    row.name = QStringLiteral("IMG_%1.jpg").arg(i);
    // This character takes three bytes in UTF-8, so the tags alone come to 2,000 × 500 × 3 =
    // 3,000,000 bytes per snapshot. Writing the rows through the repository avoids sending them as
    // messages.
    row.tags = QString(500, u'标');
    rows.push_back(std::move(row));
  }
  await(PpImageRepository(database()).insertImages(rows));
  auto stalled = browser(id);
  auto reader = browser(id);
  stalled->stall();
  // Each snapshot is some three megabytes; a few fill the kernel's buffers and then the 8 MiB. The
  // reader's client keeps taking them in.
  int sent = 0;
  // Stops as soon as one channel is gone. The limit of 80 keeps the test finite if the stalled
  // browser is never let go, and the assertion after the loop then fails.
  for (; sent < 80 && service->channels(id).size() == 2; ++sent) {
    service->broadcastSnapshot(id);
    settle();
  }
  ASSERT_EQ(service->channels(id).size(), 1u);
  // The integer division gives 2, so at least three snapshots must have been sent. Fewer would
  // mean the browser was dropped before the buffered data could reach 8 MiB.
  EXPECT_GT(sent, 8 * 1024 * 1024 / 3'200'000);
  EXPECT_EQ(parsed(reader->message()).value("type", ""), "snapshot");
}

TEST_F(PpPickWsTest, AnOversizedMessageClosesItsConnectionAlone) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  auto sender = browser(id);
  auto other = browser(id);
  // The text is 71,680 bytes long plus the JSON around it. The project has no photos, so the
  // content plays no part; the size alone decides.
  sender->send(R"({"type":"setTagsRemark","imageId":1,"tags":")" + QByteArray(70 * 1024, 'x') + R"("})");
  // 1009 is the standard WebSocket close code for a message that is too big.
  EXPECT_TRUE(sender->receive().startsWith(QStringLiteral("closed 1009")));
  settle();
  // The remaining channel belongs to the other browser, and the broadcast that follows shows it
  // still works.
  EXPECT_EQ(service->channels(id).size(), 1u);
  service->broadcastSnapshot(id);
  EXPECT_EQ(parsed(other->message()).value("type", ""), "snapshot");
}

TEST_F(PpPickWsTest, DisposeClosesEveryConnectionAndForgetsThem) {
  const std::int64_t a = addProject(QStringLiteral("a"));
  const std::int64_t b = addProject(QStringLiteral("b"));
  auto first = browser(a);
  auto second = browser(b);
  service->dispose();
  // Checked without settle(): the channels must be gone when dispose() returns, not after some
  // later turn of the event loop.
  EXPECT_TRUE(service->channels(a).empty());
  EXPECT_TRUE(service->channels(b).empty());
  // 1005 is what a client reports when the close frame carried no status code. The reason is empty
  // too, which is why the expected text ends in a space.
  EXPECT_EQ(first->receive(), QStringLiteral("closed 1005 "));
  EXPECT_EQ(second->receive(), QStringLiteral("closed 1005 "));
}

}  // namespace
