// The listeners' caps per source with real sockets: peers on [::1] and on addresses of several /64s that
// the test adds to the loopback device. Half-open floods from some sources leave every other source served,
// the open WebSocket connections are capped per address, per /64 and in all, and an open WebSocket
// connection that stays silent is pinged and then closed on the manual clock.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "loopback_sources.h"
#include "manual_server_clock.h"
#include "raw_client.h"
#include "server/http/http_listener.h"
#include "server/http/server_limits.h"
#include "server/ws/ws_listener.h"

namespace {

using server_test::LoopbackSources;
using server_test::ManualServerClock;
using server_test::RawClient;
using server_test::emptyClientFrame;

const QString kServer = QStringLiteral("::1");
constexpr char kHalfHead[] = "GET / HTTP/1.1\r\nHost:";
constexpr char kUpgrade[] =
    "GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

using Clients = std::vector<std::unique_ptr<RawClient>>;

WsHandlers upgradeAnyPath() {
  WsHandlers handlers;
  handlers.acceptsPath = [](const QString&) { return true; };
  return handlers;
}

// Source networks and hosts enough for every case here.
constexpr int kNetworks = 11;
constexpr int kHosts = 3;

class SourceCapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sources = std::make_unique<LoopbackSources>(kNetworks, kHosts);
    if (!sources->ready()) GTEST_SKIP() << sources->failure().toStdString();
  }

  std::unique_ptr<RawClient> from(int network, int host, quint16 port) const {
    return std::make_unique<RawClient>(kServer, port, 0, sources->address(network, host));
  }

  // `count` connections from one source that each send `bytes` and wait.
  void open(Clients& clients, int network, int host, quint16 port, int count, const QByteArray& bytes) const {
    for (int i = 0; i < count; ++i) {
      clients.push_back(from(network, host, port));
      ASSERT_TRUE(clients.back()->connected()) << sources->address(network, host).toStdString();
      clients.back()->send(bytes);
    }
  }

  std::unique_ptr<LoopbackSources> sources;
};

TEST_F(SourceCapsTest, HalfOpenHttpFloodsLeaveEveryOtherSourceServed) {
  const struct {
    const char* name;
    int floodNetworks;
    int floodHostsPerNetwork;
    int perHost;
    int goodNetwork;
    int goodHost;
  } cases[] = {
      {"32 from each of ten /64s; an eleventh /64", 10, 1, 32, 10, 0},
      {"40 from one address; another device of that /64", 1, 1, 40, 0, 1},
      {"16 from each of two addresses in each of ten /64s; a third address of the first", 10, 2, 16, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bound = HttpListener::bind(QHostAddress(kServer), 0, [](HttpRequestView request, HttpRespond respond) {
      respond(HttpAnswer::text(200, "served " + request.path.toUtf8()));
    });
    ASSERT_TRUE(bound) << bound.error().toStdString();
    const quint16 port = (*bound)->port();
    // A page already open from the good source, its keep-alive connection idle while the flood comes.
    const auto idle = from(c.goodNetwork, c.goodHost, port);
    ASSERT_TRUE(idle->send("GET /before HTTP/1.1\r\nHost: x\r\n\r\n") && idle->readAnswer());
    Clients flood;
    for (int network = 0; network < c.floodNetworks; ++network)
      for (int host = 0; host < c.floodHostsPerNetwork; ++host)
        open(flood, network, host, port, c.perHost, kHalfHead);

    const auto fresh = from(c.goodNetwork, c.goodHost, port);
    fresh->send("GET /fresh HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto freshAnswer = fresh->readAnswer();
    ASSERT_TRUE(freshAnswer);
    EXPECT_EQ(freshAnswer->body, "served /fresh");
    idle->send("GET /again HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto again = idle->readAnswer();
    ASSERT_TRUE(again) << "the open page's idle connection was pushed out by the flood";
    EXPECT_EQ(again->body, "served /again");
    EXPECT_LE((*bound)->connectionCount(), server_limits::kHttpConnections);
  }
}

// Connections of one source, upgraded one after another, each settled (trusted by its owner) before the
// next comes; the count of those the listener took.
int upgradedFrom(Clients& kept, const std::function<std::unique_ptr<RawClient>()>& connect, int attempts,
                 const std::function<void()>& settle) {
  int upgraded = 0;
  for (int i = 0; i < attempts; ++i) {
    auto client = connect();
    if (!client->connected() || !client->send(kUpgrade)) continue;
    if (!client->readHead().startsWith("HTTP/1.1 101")) continue;
    ++upgraded;
    kept.push_back(std::move(client));
    settle();
  }
  return upgraded;
}

TEST_F(SourceCapsTest, WebSocketConnectionsAreCappedPerAddressPerNetworkAndInAll) {
  // The owner trusts every connection it is given, as it does one with valid credentials.
  std::atomic_int opened{0};
  WsHandlers handlers = upgradeAnyPath();
  handlers.opened = [&opened](std::shared_ptr<WsConnection> connection, HttpRequestView) {
    connection->trust();
    ++opened;
  };
  auto bound = WsListener::bind(QHostAddress(kServer), 0, handlers);
  ASSERT_TRUE(bound) << bound.error().toStdString();
  const quint16 port = (*bound)->port();
  Clients kept;
  // The upgrade ends on the network thread a moment after the 101 arrives; a round trip there after it
  // has the trust applied.
  const auto settle = [&] {
    for (QDeadlineTimer safety(server_test::kSafetyMs); opened < int(kept.size());) {
      ASSERT_FALSE(safety.hasExpired()) << "the upgrade did not end";
      QThread::yieldCurrentThread();
    }
    (*bound)->connectionCount();
  };
  // 70 half-open upgrades from one address: none of them stops another source's upgrade.
  Clients halfOpen;
  open(halfOpen, 0, 0, port, 70, "GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: web");
  EXPECT_EQ(upgradedFrom(kept, [&] { return from(1, 0, port); }, 1, settle), 1);
  EXPECT_EQ(upgradedFrom(kept, [&] { return std::make_unique<RawClient>(kServer, port); }, 1, settle), 1) << "from ::1";
  halfOpen.clear();

  EXPECT_EQ(upgradedFrom(kept, [&] { return from(2, 0, port); }, 12, settle), int(server_limits::kWsConnectionsPerAddress));
  EXPECT_EQ(upgradedFrom(kept, [&] { return from(2, 1, port); }, 12, settle) +
                upgradedFrom(kept, [&] { return from(2, 2, port); }, 12, settle),
            int(server_limits::kWsConnectionsPerNetwork - server_limits::kWsConnectionsPerAddress));
  int many = 0;
  for (int network = 3; network < kNetworks; ++network)
    for (int host = 0; host < kHosts; ++host) many += upgradedFrom(kept, [&] { return from(network, host, port); }, 8, settle);
  EXPECT_EQ(kept.size(), server_limits::kWsConnections);
  EXPECT_EQ((*bound)->connectionCount(), server_limits::kWsConnections);
  EXPECT_EQ(many, int(server_limits::kWsConnections - 2 - server_limits::kWsConnectionsPerNetwork));
}

TEST(WsQuietConnectionTest, AQuietConnectionIsPingedAndClosedUnlessItAnswers) {
  const auto clock = std::make_shared<ManualServerClock>();
  WsHandlers handlers = upgradeAnyPath();
  std::atomic_int opened{0};
  handlers.opened = [&opened](std::shared_ptr<WsConnection>, HttpRequestView) { ++opened; };
  auto bound = WsListener::bind(QHostAddress(kServer), 0, handlers, clock);
  ASSERT_TRUE(bound) << bound.error().toStdString();
  WsListener& listener = **bound;
  RawClient silent(kServer, listener.port());
  RawClient answering(kServer, listener.port());
  for (RawClient* client : {&silent, &answering}) {
    client->send(kUpgrade);
    ASSERT_TRUE(client->readHead().startsWith("HTTP/1.1 101"));
  }
  // The quiet spell counts from the upgrade's end on the network thread, a moment after the 101 arrives.
  for (QDeadlineTimer safety(server_test::kSafetyMs); opened < 2;) {
    ASSERT_FALSE(safety.hasExpired()) << "the upgrades did not end";
    QThread::yieldCurrentThread();
  }
  const QByteArray ping("\x89\x00", 2);
  const auto pingThenAnswer = [&] {
    EXPECT_EQ(answering.readBytes(2), ping);
    answering.send(emptyClientFrame(0xA));
    // The pong is read on the network thread; two round trips there and a moment give it time.
    QThread::msleep(100);
    listener.connectionCount();
    listener.connectionCount();
  };

  clock->advanceBy(server_limits::kWsQuietBeforePingMs - 1);
  listener.sweepNow();
  EXPECT_FALSE(answering.readable(200)) << "pinged before the quiet spell ended";
  clock->advanceBy(1);
  listener.sweepNow();
  pingThenAnswer();
  clock->advanceBy(server_limits::kWsPongWaitMs);
  listener.sweepNow();
  EXPECT_EQ(silent.readBytes(2), ping);
  EXPECT_TRUE(silent.closedByPeer()) << "a silent connection outlived the wait for its pong";
  EXPECT_EQ(listener.connectionCount(), 1u);

  // The answer counts as the last sign of life: the next ping comes a quiet spell after it.
  clock->advanceBy(server_limits::kWsQuietBeforePingMs - server_limits::kWsPongWaitMs);
  listener.sweepNow();
  pingThenAnswer();
  clock->advanceBy(server_limits::kWsQuietBeforePingMs);
  listener.sweepNow();
  EXPECT_EQ(answering.readBytes(2), ping);
  clock->advanceBy(server_limits::kWsPongWaitMs);
  listener.sweepNow();
  EXPECT_TRUE(answering.closedByPeer());
  EXPECT_EQ(listener.connectionCount(), 0u);
}

}  // namespace
