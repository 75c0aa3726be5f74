// The open pick page and a browser picking the same project through the pick service on [::1], with
// Debian's python3-websockets as the browser: each side sees the other's marks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pick_photo/service/pick_server_service.h"
#include "pp_pick_fixture.h"
#include "pump_until.h"
#include "server/manual_server_clock.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "utils/app_key_value_store.h"

namespace {

using nlohmann::json;
using server_test::WsSessionClient;

// The notices straight to the pick service, as the bridge sends them while the server runs.
class ServiceNotices final : public PpPickServerNotices {
 public:
  // Keeps a reference only, so the service has to outlive every notice sent through this object.
  explicit ServiceNotices(PickServerService& service) : _service(service) {}
  void afterImageChange(std::int64_t projectId, std::int64_t photoId) override {
    _service.broadcastImageRow(projectId, photoId);
  }
  void afterProjectStructureChange(std::int64_t projectId) override { _service.broadcastSnapshot(projectId); }

 private:
  PickServerService& _service;
};

// Runs the page and the service on one database and one event bus. A browser's mark thus reaches
// the page through the events, and the page's mark reaches the browser through the notices.
class PickPhotoRemoteTest : public pp_test::PpPickFixture {
 protected:
  void SetUp() override {
    PpPickFixture::SetUp();
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    // The service gets the store through a function, so the store must be open before the first
    // call and must stay until the service is gone.
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock(),
                                                  &events);
    // Port 0 lets the system pick a free port, which the browser later reads from the listener.
    auto bound = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, service->buildWsHandler(), serverClock);
    ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
    listener = std::move(*bound);
    serviceNotices = std::make_unique<ServiceNotices>(*service);
    // Set here, before a test opens the page, so that the controller's notices go to the running
    // service.
    notices = serviceNotices.get();
  }
  void TearDown() override {
    // The page goes first, while the service its notices reach still exists. Then the listener
    // stops taking browsers, the service finishes its work, and only after that the service and
    // the store it uses are released. A test that stopped early may have no page.
    if (controller) close();
    listener.reset();
    EXPECT_TRUE(test_support::pumpUntil([this] { return !service->busy(); }));
    service.reset();
    store.reset();
    PpPickFixture::TearDown();
  }
  std::unique_ptr<WsSessionClient> browser(std::int64_t projectId) {
    // The token has to be part of the address with which the browser connects.
    const QString token = await(service->ensureProjectToken(projectId));
    auto client = std::make_unique<WsSessionClient>(listener->port(),
                                                    QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(projectId).arg(token));
    EXPECT_EQ(client->greeting(), QStringLiteral("open"));
    // Takes the first snapshot off the queue, so that the next message a test reads answers the
    // test's own action.
    EXPECT_EQ(parsed(client->message()).value("type", ""), "snapshot");
    return client;
  }
  // With exceptions off, malformed text gives a discarded value instead of throwing out of the
  // parser.
  static json parsed(const QByteArray& text) { return json::parse(text.toStdString(), nullptr, false); }

  std::shared_ptr<server_test::ManualServerClock> serverClock = std::make_shared<server_test::ManualServerClock>();
  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  std::unique_ptr<WsListener> listener;
  std::unique_ptr<ServiceNotices> serviceNotices;
};

TEST_F(PickPhotoRemoteTest, ABrowsersStarReachesTheOpenPageAndThePagesTickReachesTheBrowser) {
  const std::int64_t projectId = makeProject({.pickMode = 0});
  addImage(projectId, QStringLiteral("1.jpg"));
  const std::int64_t second = addImage(projectId, QStringLiteral("2.jpg"));
  open(projectId);
  auto client = browser(projectId);

  client->send(R"({"type":"setStars","imageId":)" + QByteArray::number(second) + R"(,"stars":3})");
  EXPECT_EQ(parsed(client->message()).value("type", ""), "patch");
  const LocalPhoto& starred = photoNamed(QStringLiteral("2.jpg"));
  // The patch to the browser does not mean that the page has caught up, so the event loop runs
  // until the page's own photo shows the three stars.
  EXPECT_TRUE(test_support::pumpUntil([&] { return starred.stars == 3; }));
  EXPECT_EQ(photoNamed(QStringLiteral("1.jpg")).stars, 0);

  // The first tick starts the pick: the browser gets the new phase as a snapshot, then the photo's patch.
  LocalPhoto& ticked = photoNamed(QStringLiteral("1.jpg"));
  ASSERT_TRUE(await(controller->check(ticked)));
  const json snapshot = parsed(client->message());
  EXPECT_EQ(snapshot.value("type", ""), "snapshot");
  EXPECT_EQ(snapshot["pickPhase"], pp_pick_phase::kPicking);
  const json patch = parsed(client->message());
  EXPECT_EQ(patch.value("type", ""), "patch");
  // Stops here on an empty list, because the lines below read its first entry.
  ASSERT_EQ(patch["photos"].size(), 1u);
  EXPECT_EQ(patch["photos"][0]["id"], ticked.imageId);
  EXPECT_EQ(patch["photos"][0]["status"], 1);
}

}  // namespace
