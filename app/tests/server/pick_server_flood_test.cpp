// The pick servers under floods, bounded in time, while a browser from another source loads the page and an
// asset, ticks a photo and finds the tick stored: one source holds 64 half-open connections on each port and
// opens a new one whenever the servers drop one; or addresses of many /64s fill the HTTP caps with slow
// readers pipelining requests for an asset, and the WebSocket caps with upgrades whose token is wrong and
// that never answer the close frame, while our own clients, or headless Chromium with the built page, pick.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <vector>

#include "chromium_tick.h"
#include "curl_client.h"
#include "held_flood.h"
#include "loopback_sources.h"
#include "pick_listener_config.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "pump_until.h"
#include "raw_client.h"
#include "send_buffer_limits.h"
#include "server/http/http_listener.h"
#include "server/http/server_limits.h"
#include "server/listener_server_runner.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"

namespace {

using server_test::RawClient;

constexpr int kHalfOpenPerPort = 64;
// Source /64s for the slow readers and refused upgrades, two addresses each: more than the total caps hold.
constexpr int kFloodNetworks = 12;
constexpr char kAsset[] = "/assets/app-0123abcd.js";

// From two addresses of each of the first `kFloodNetworks` /64s of `many`, beyond every cap (more than the
// servers hold in all, as much as each address may): slow readers with small receive buffers pipelining
// requests for the asset, and upgrades with a wrong token that never answer the close frame.
std::vector<server_test::HeldConnections> slowReadersAndRefusedUpgrades(const server_test::LoopbackSources& many,
                                                                        const QString& server, quint16 httpPort,
                                                                        quint16 wsPort, std::int64_t projectId) {
  QByteArray pipelined;
  for (int i = 0; i < 300; ++i) pipelined += QByteArray("GET ") + kAsset + " HTTP/1.1\r\nHost: x\r\n\r\n";
  const QByteArray wrongToken = "GET /pick/ws?projectId=" + QByteArray::number(projectId) +
                                "&t=wrong HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  std::vector<server_test::HeldConnections> flood;
  for (int network = 0; network < kFloodNetworks; ++network)
    for (int host = 0; host < 2; ++host) {
      const QString source = many.address(network, host);
      constexpr int kWindowBytes = 4096;
      flood.push_back({server, httpPort, source, pipelined, static_cast<int>(server_limits::kHttpConnectionsPerAddress),
                       kWindowBytes});
      flood.push_back({server, wsPort, source, wrongToken, static_cast<int>(server_limits::kWsConnectionsPerAddress),
                       kWindowBytes});
    }
  return flood;
}

class PickServerFloodTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    sources = std::make_unique<server_test::LoopbackSources>(1, 1);
    if (!sources->ready()) GTEST_SKIP() << sources->failure().toStdString();
    writeFile(web() + QStringLiteral("/index.html"), "<html>pick</html>");
    // More than the kernel holds for a reader that stops: a slow reader's first answer stays under way.
    writeFile(web() + QLatin1String(kAsset), QByteArray(server_test::streamedFileBytes(), 'j'));
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
    ASSERT_NO_FATAL_FAILURE(serve(QHostAddress(QStringLiteral("::1"))));
  }
  void TearDown() override {
    if (runner) await(runner->stop());
    // Token checks of the flood's last upgrades still hold the service, as they would at the app's exit.
    if (service) {
      EXPECT_TRUE(test_support::pumpUntil([this] { return !service->busy(); })) << "the service never settled";
    }
    runner.reset();
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
  }

  // Starts the servers on `address` in place of those running.
  void serve(const QHostAddress& address) {
    if (runner) await(runner->stop());
    runner = std::make_unique<ListenerServerRunner>(server_test::pickListenerConfig(*service, web(), address));
    const auto bound = await(runner->start());
    ASSERT_TRUE(bound) << bound.error().toStdString();
  }

  // The slow readers stay; the refused upgrades close a moment after their refusal and come again.
  void awaitTheFloodHoldingTheCaps() {
    for (QDeadlineTimer safety(server_test::kSafetyMs); runner->http()->connectionCount() < server_limits::kHttpConnections ||
                                                         runner->ws()->connectionCount() < server_limits::kWsConnections;)
      ASSERT_FALSE(safety.hasExpired()) << "the flood did not fill the caps: " << runner->http()->connectionCount()
                                        << " HTTP, " << runner->ws()->connectionCount() << " WebSocket connections";
  }

  // The photo's stored status once it is `status`, or when the servers took too long to store it.
  std::int64_t storedStatus(std::int64_t photoId, std::int64_t status) {
    for (QDeadlineTimer safety(server_test::kSafetyMs);;) {
      const std::optional<PpImage> stored = await(PpImageRepository(database()).getImageById(photoId));
      if (!stored) return -1;
      if (stored->status == status || safety.hasExpired()) return stored->status;
      QEventLoop pause;
      QTimer::singleShot(50, &pause, &QEventLoop::quit);
      pause.exec();
    }
  }

  // Loads the page and the asset, opens the page's connection with a valid link, ticks the photo and finds
  // the tick stored.
  void pickFromTheBrowser(std::int64_t projectId, std::int64_t photoId) {
    const quint16 httpPort = runner->http()->port();
    const auto page = server_test::curlGet(httpPort, "/pick/?projectId=" + QByteArray::number(projectId));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>pick</html>");
    const auto asset = server_test::curlGet(httpPort, kAsset);
    EXPECT_EQ(asset.status, 200);
    EXPECT_EQ(asset.body.size(), server_test::streamedFileBytes());
    const QString link =
        QStringLiteral("/pick/ws?projectId=%1&t=%2").arg(projectId).arg(await(service->ensureProjectToken(projectId)));
    server_test::WsSessionClient browser(runner->ws()->port(), link);
    ASSERT_EQ(browser.greeting(), QStringLiteral("open"));
    EXPECT_TRUE(browser.message().startsWith(R"({"type":"snapshot")"));
    browser.send(R"({"type":"setStatus","imageId":)" + QByteArray::number(photoId) + R"(,"status":1})");
    const QByteArray patch = browser.message();
    EXPECT_TRUE(patch.startsWith(R"({"type":"patch")") && patch.contains(R"("status":1)")) << patch.toStdString();
    const std::optional<PpImage> stored = await(PpImageRepository(database()).getImageById(photoId));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 1);
  }

  QString web() const { return appDataDir() + QStringLiteral("/web"); }

  std::unique_ptr<server_test::LoopbackSources> sources;
  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
  std::unique_ptr<ListenerServerRunner> runner;
};

TEST_F(PickServerFloodTest, ABrowserFromAnotherSourcePicksWhileOneSourceHoldsHalfOpenConnections) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  const quint16 httpPort = runner->http()->port();
  const quint16 wsPort = runner->ws()->port();
  const QString loopback = QStringLiteral("::1");
  const server_test::HeldFlood flood(
      {{loopback, httpPort, sources->address(0, 0), "GET / HTTP/1.1\r\nHost:", kHalfOpenPerPort},
       {loopback, wsPort, sources->address(0, 0), "GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: web", kHalfOpenPerPort}});
  // The flood holds what the caps give one address on both servers before the browser comes.
  for (QDeadlineTimer safety(server_test::kSafetyMs);
       runner->http()->connectionCount() < server_limits::kHttpConnectionsPerAddress ||
       runner->ws()->connectionCount() < server_limits::kWsConnectionsPerAddress;)
    ASSERT_FALSE(safety.hasExpired()) << "the flood did not reach the servers";

  pickFromTheBrowser(id, photoId);
  EXPECT_GT(flood.reopened(), 0) << "the servers never pushed a half-open connection out";
  EXPECT_LE(runner->ws()->connectionCount(), server_limits::kWsConnections);
}

TEST_F(PickServerFloodTest, ABrowserFromAnotherSourcePicksWhileSlowReadersAndRefusedUpgradesFillTheCaps) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  const std::int64_t photoId = addImage(id, QStringLiteral("a.jpg"));
  const server_test::LoopbackSources many(kFloodNetworks, 2);
  ASSERT_TRUE(many.ready()) << many.failure().toStdString();
  const server_test::HeldFlood flood(
      slowReadersAndRefusedUpgrades(many, QStringLiteral("::1"), runner->http()->port(), runner->ws()->port(), id));
  ASSERT_NO_FATAL_FAILURE(awaitTheFloodHoldingTheCaps());

  pickFromTheBrowser(id, photoId);
  EXPECT_LE(runner->http()->connectionCount(), 2 * server_limits::kHttpConnections);
  EXPECT_LE(runner->ws()->connectionCount(), server_limits::kWsConnections);
}

TEST_F(PickServerFloodTest, ChromiumFromAnotherSourceTicksAPhotoWhileSlowReadersAndRefusedUpgradesFillTheCaps) {
  const std::int64_t id = addProject(QStringLiteral("wedding"));
  addImage(id, QStringLiteral("a.jpg"));
  const std::int64_t photoId = addImage(id, QStringLiteral("b.jpg"));
  // The flood's /64s and one more, on whose first address the servers listen: a connection to an address of
  // this machine comes from that address, so the browser, connecting there, comes from a /64 of its own.
  const server_test::LoopbackSources many(kFloodNetworks + 1, 2);
  ASSERT_TRUE(many.ready()) << many.failure().toStdString();
  const QString browserSource = many.address(kFloodNetworks, 0);
  std::filesystem::copy(vexilo::test_path("VEXILO_WEB_FOLDER"), web().toStdString(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(serve(QHostAddress(browserSource)));
  const server_test::ChromiumTarget target{browserSource, runner->http()->port(), runner->ws()->port()};
  const server_test::HeldFlood flood(slowReadersAndRefusedUpgrades(many, browserSource, target.httpPort, target.wsPort, id));
  ASSERT_NO_FATAL_FAILURE(awaitTheFloodHoldingTheCaps());

  const QString failure = server_test::tickInChromium(target, id, await(service->ensureProjectToken(id)), photoId);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(storedStatus(photoId, 1), 1);
  EXPECT_LE(runner->http()->connectionCount(), 2 * server_limits::kHttpConnections);
  EXPECT_LE(runner->ws()->connectionCount(), server_limits::kWsConnections);
}

}  // namespace
