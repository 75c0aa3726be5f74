// Remote picking from the app's side: a real data folder and database, the server switched on with the
// development address, a browser's request on the guest link's path and query, and a stop that drops the
// connections still open, a slow download and pick connections among them; two browsers and the desktop
// picking one project together.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "curl_client.h"
#include "pick_listener_config.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pick_server_bridge.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_guest_links.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "raw_client.h"
#include "server/http/http_listener.h"
#include "server/listener_server_runner.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "support/log_capture.h"
#include "utils/app_key_value_store.h"
#include "utils/event_bus.h"

namespace {

using test_support::LogCapture;

class ServerEndToEndTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    const QString web = appDataDir() + QStringLiteral("/web");
    writeFile(web + QStringLiteral("/index.html"), "<html>pick</html>");
    writeFile(web + QStringLiteral("/assets/big.bin"), QByteArray(16 * 1024 * 1024, 'x'));
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
    runner = std::make_unique<ListenerServerRunner>(server_test::pickListenerConfig(*service, web));
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, runner.get());
    ServerNetworkSeams seams;
    seams.addressOverride = [] { return std::optional<QString>(QStringLiteral("::1")); };
    server->setNetworkSeams(seams);
  }
  void TearDown() override {
    server.reset();
    runner.reset();
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
  }

  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<ListenerServerRunner> runner;
  std::unique_ptr<Server> server;
  std::unique_ptr<PickServerService> service;
};

TEST_F(ServerEndToEndTest, GuestLinkServesThePageAndStopDropsADownloadUnderWay) {
  LogCapture log;
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  await(server->setServerEnabled(true));
  ASSERT_TRUE(server->isRunning()) << server->lastError().value_or(QString()).toStdString();
  const quint16 port = server->binding()->httpPort;

  const QString link = await(PpGuestLinks(service->tokens(), server.get()).pickGuestUrlForProject(id));
  const QString prefix = QStringLiteral("http://[::1]:9876");
  ASSERT_TRUE(link.startsWith(prefix)) << link.toStdString();
  const auto page = server_test::curlGet(port, link.mid(prefix.size()).toLatin1());
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<html>pick</html>");
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(page.header("Referrer-Policy"), "no-referrer");
  EXPECT_TRUE(page.header("Content-Security-Policy").startsWith("default-src 'self'"));
  EXPECT_TRUE(await(service->validateProjectToken(id, link.mid(link.indexOf(u'=') + 1))));

  server_test::RawClient idle(QStringLiteral("::1"), port);
  server_test::RawClient download(QStringLiteral("::1"), port);
  ASSERT_TRUE(idle.connected() && download.connected());
  download.send("GET /assets/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(download.readable());
  await(server->stop());
  EXPECT_FALSE(server->isRunning());
  EXPECT_LT(download.readToClose().size(), 16 * 1024 * 1024);
  EXPECT_FALSE(download.timedOut());
  EXPECT_TRUE(idle.closedByPeer());
  EXPECT_FALSE(server_test::RawClient(QStringLiteral("::1"), port).connected());
  const QString token = link.mid(link.indexOf(u'=') + 1);
  const QStringList lines = log.lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("[Server] 已停止")));
  for (const QString& line : lines) EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(ServerEndToEndTest, TwoBrowsersAndTheDesktopPickTogetherUntilStopLetsGoOfThem) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  std::vector<PpPickRemoteSyncPayload> syncs;
  const EventSubscription listening = bus().on(QString::fromLatin1(kPpPickRemoteSyncEvent), [&](const QVariant& value) {
    syncs.push_back(value.value<PpPickRemoteSyncPayload>());
  });
  await(server->setServerEnabled(true));
  ASSERT_TRUE(server->isRunning()) << server->lastError().value_or(QString()).toStdString();
  const QString query = QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(id).arg(await(service->ensureProjectToken(id)));
  server_test::WsSessionClient first(server->binding()->wsPort, query);
  server_test::WsSessionClient second(server->binding()->wsPort, query);
  for (server_test::WsSessionClient* browser : {&first, &second}) {
    ASSERT_EQ(browser->greeting(), QStringLiteral("open"));
    EXPECT_TRUE(browser->message().startsWith(R"({"type":"snapshot")"));
  }
  first.send(R"({"type":"setStars","imageId":)" + QByteArray::number(photoId) + R"(,"stars":4})");
  EXPECT_TRUE(first.message().contains(R"("stars":4)"));
  const QByteArray patch = second.message();
  EXPECT_TRUE(patch.startsWith(R"({"type":"patch")") && patch.contains(R"("stars":4)")) << patch.toStdString();
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0], (PpPickRemoteSyncPayload{id, false, photoId, false}));

  // The desktop changes the photo, then withdraws the link.
  PickServerBridge desktop(*service, server.get());
  await(PpImageRepository(database()).updateImageFlag(photoId, 2));
  desktop.afterImageChange(id, photoId);
  for (server_test::WsSessionClient* browser : {&first, &second}) EXPECT_TRUE(browser->message().contains(R"("flag":2)"));
  await(PpProjectRepository(database()).setRemotePickToken(id, std::nullopt, std::nullopt));
  desktop.afterTokenChange(id);
  for (server_test::WsSessionClient* browser : {&first, &second})
    EXPECT_EQ(browser->receive(), QStringLiteral("closed 4001 pick_token_invalid"));

  server_test::WsSessionClient third(server->binding()->wsPort,
                                     QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(id).arg(await(service->ensureProjectToken(id))));
  EXPECT_TRUE(third.message().startsWith(R"({"type":"snapshot")"));
  ASSERT_EQ(service->channels(id).size(), 1u);
  await(server->stop());
  EXPECT_TRUE(service->channels(id).empty());
  EXPECT_TRUE(third.receive().startsWith(QStringLiteral("closed")));
}

TEST_F(ServerEndToEndTest, TakenWebSocketPortClosesTheHttpServerAgain) {
  auto taken = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, {});
  ASSERT_TRUE(taken);
  ListenerServerConfig config;
  config.address = QHostAddress(QStringLiteral("::1"));
  config.httpPort = 0;
  config.wsPort = (*taken)->port();
  ListenerServerRunner clashing(std::move(config));
  Server blocked([this]() -> AppKeyValueStore& { return *store; }, &clashing);
  await(blocked.setServerEnabled(true));
  EXPECT_FALSE(blocked.isRunning());
  ASSERT_TRUE(blocked.lastError());
  EXPECT_TRUE(blocked.lastError()->contains(QString::number((*taken)->port()))) << blocked.lastError()->toStdString();
  EXPECT_EQ(clashing.http(), nullptr);
  EXPECT_EQ(clashing.ws(), nullptr);
  EXPECT_TRUE(store->readBool(QString::fromLatin1(kRemoteServerEnabledKey)).value_or(false)) << "the switch stays on";
}
}  // namespace
