// The pick servers under floods, bounded in time, while a browser from another source loads the page and an
// asset, ticks a photo and finds the tick stored: one source holds 64 half-open connections on each port and
// opens a new one whenever the servers drop one; or addresses of many /64s fill the HTTP caps with slow
// readers pipelining requests for an asset, and the WebSocket caps with upgrades whose token is wrong and
// that never answer the close frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "curl_client.h"
#include "loopback_sources.h"
#include "pick_listener_config.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "raw_client.h"
#include "send_buffer_limits.h"
#include "server/http/http_listener.h"
#include "server/http/server_limits.h"
#include "server/listener_server_runner.h"
#include "server/ws/ws_listener.h"
#include "server/ws_session_client.h"
#include "utils/app_key_value_store.h"

namespace {

using server_test::RawClient;

constexpr int kHalfOpenPerPort = 64;
// Source /64s for the slow readers and refused upgrades, two addresses each: more than the total caps hold.
constexpr int kFloodNetworks = 12;
constexpr char kAsset[] = "/assets/app-0123abcd.js";

// Keeps `kHalfOpenPerPort` half-open connections from `source` on each port, each replaced as soon as the
// server closes it, until destroyed.
class HalfOpenFlood {
 public:
  HalfOpenFlood(QString source, std::vector<std::pair<quint16, QByteArray>> ports)
      : _thread([this, source = std::move(source), ports = std::move(ports)] { run(source, ports); }) {}
  ~HalfOpenFlood() {
    _stop = true;
    _thread.join();
  }
  int reopened() const { return _reopened; }

 private:
  void run(const QString& source, const std::vector<std::pair<quint16, QByteArray>>& ports) {
    std::vector<std::unique_ptr<RawClient>> held;
    std::vector<std::size_t> portOf;
    const auto open = [&](std::size_t port) {
      auto client = std::make_unique<RawClient>(QStringLiteral("::1"), ports[port].first, 0, source);
      client->send(ports[port].second);
      return client;
    };
    for (std::size_t port = 0; port < ports.size(); ++port)
      for (int i = 0; i < kHalfOpenPerPort; ++i) {
        held.push_back(open(port));
        portOf.push_back(port);
      }
    while (!_stop) {
      for (std::size_t i = 0; i < held.size(); ++i)
        if (!held[i]->connected() || held[i]->readable(0)) {  // closed by the server
          held[i] = open(portOf[i]);
          ++_reopened;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::atomic_bool _stop{false};
  std::atomic_int _reopened{0};
  std::thread _thread;
};

class PickServerFloodTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    sources = std::make_unique<server_test::LoopbackSources>(1, 1);
    if (!sources->ready()) GTEST_SKIP() << sources->failure().toStdString();
    const QString web = appDataDir() + QStringLiteral("/web");
    writeFile(web + QStringLiteral("/index.html"), "<html>pick</html>");
    // More than the kernel holds for a reader that stops: a slow reader's first answer stays under way.
    writeFile(web + QLatin1String(kAsset), QByteArray(server_test::streamedFileBytes(), 'j'));
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
    runner = std::make_unique<ListenerServerRunner>(server_test::pickListenerConfig(*service, web));
    const auto bound = await(runner->start());
    ASSERT_TRUE(bound) << bound.error().toStdString();
  }
  void TearDown() override {
    if (runner) await(runner->stop());
    runner.reset();
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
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
  HalfOpenFlood flood(sources->address(0, 0), {{httpPort, "GET / HTTP/1.1\r\nHost:"},
                                               {wsPort, "GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: web"}});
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
  const quint16 httpPort = runner->http()->port();
  const quint16 wsPort = runner->ws()->port();
  QByteArray pipelined;
  for (int i = 0; i < 300; ++i) pipelined += QByteArray("GET ") + kAsset + " HTTP/1.1\r\nHost: x\r\n\r\n";
  const QByteArray wrongToken = "GET /pick/ws?projectId=" + QByteArray::number(id) +
                                "&t=wrong HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // Beyond every cap: more than the servers hold in all, as much as each address may.
  std::vector<std::unique_ptr<RawClient>> flood;
  for (int network = 0; network < kFloodNetworks; ++network)
    for (int host = 0; host < 2; ++host) {
      for (std::size_t i = 0; i < server_limits::kHttpConnectionsPerAddress; ++i) {
        flood.push_back(std::make_unique<RawClient>(QStringLiteral("::1"), httpPort, 4096, many.address(network, host)));
        flood.back()->send(pipelined);
      }
      for (std::size_t i = 0; i < server_limits::kWsConnectionsPerAddress; ++i) {
        flood.push_back(std::make_unique<RawClient>(QStringLiteral("::1"), wsPort, 4096, many.address(network, host)));
        flood.back()->send(wrongToken);
      }
    }
  // The refused upgrades close a moment after their refusal; the slow readers stay.
  for (QDeadlineTimer safety(server_test::kSafetyMs); runner->http()->connectionCount() < server_limits::kHttpConnections;)
    ASSERT_FALSE(safety.hasExpired()) << "the slow readers did not fill the HTTP caps";

  pickFromTheBrowser(id, photoId);
  EXPECT_LE(runner->http()->connectionCount(), 2 * server_limits::kHttpConnections);
  EXPECT_LE(runner->ws()->connectionCount(), server_limits::kWsConnections);
}

}  // namespace
