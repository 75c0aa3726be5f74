// Open WebSocket connections whose peer showed no valid credentials, with real sockets from addresses of
// several /64s that the test adds to the loopback device: they give way to newcomers when a cap is full,
// and a refusal's close frame holds the connection only briefly, whatever the peer does after it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "loopback_sources.h"
#include "manual_server_clock.h"
#include "raw_client.h"
#include "server/http/server_limits.h"
#include "server/ws/ws_listener.h"

namespace {

using server_test::LoopbackSources;
using server_test::ManualServerClock;
using server_test::RawClient;
using server_test::emptyClientFrame;

const QString kListenAddress = QStringLiteral("::1");
constexpr std::uint16_t kRefusalCode = 4001;
constexpr char kRefusalReason[] = "pick_token_invalid";
// The longest a refused peer may hold its connection after the refusal left.
constexpr std::int64_t kRefusalBoundMs = 2'000;

// The token goes into the query unescaped, so it must hold only characters that are valid there.
QByteArray upgradeWith(const char* token) {
  return QByteArray("GET /pick/ws?t=") + token +
         " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// The owner's side: the token "good" is trusted; with `refuseOthers`, any other is refused with a close frame.
struct TokenCheckingOwner {
  // While this is false, a connection with another token stays open but untrusted, which is what
  // the flood cases need.
  bool refuseOthers = false;
  // Raised on the network thread and read on the test's thread, hence atomic.
  std::atomic_int opened{0};

  // The handlers capture `this`, so the owner must outlive the listener. The tests declare it
  // before the listener, which is therefore destroyed first.
  WsHandlers handlers() {
    WsHandlers handlers;
    handlers.acceptsPath = [](const QString&) { return true; };
    handlers.opened = [this](std::shared_ptr<WsConnection> connection, HttpRequestView upgrade) {
      if (upgrade.query.value(QStringLiteral("t")) == u"good")
        connection->trust();
      else if (refuseOthers)
        connection->closeWith(kRefusalCode, kRefusalReason);
      // Counted last, so whoever sees the new count knows that trust() or closeWith() has already
      // been called for that connection.
      ++opened;
    };
    return handlers;
  }

  // Until `count` upgrades ended on the network thread, then a round trip there, so that what the owner
  // asked of them has been done.
  void waitForOpened(int count, WsListener& listener) const {
    for (QDeadlineTimer safety(server_test::kSafetyMs); opened < count;) {
      ASSERT_FALSE(safety.hasExpired()) << "the upgrades did not end";
      QThread::yieldCurrentThread();
    }
    listener.connectionCount();
  }
};

class WsUntrustedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nine networks give eight to the flood and a ninth to the newcomer; three hosts give two to
    // the flood and a third address of the same /64.
    sources = std::make_unique<LoopbackSources>(9, 3);
    if (!sources->ready()) GTEST_SKIP() << sources->failure().toStdString();
  }

  // Null stands for any upgrade that did not end in a 101, whether the connect, the send or the
  // answer failed. The tests read it as a refusal.
  std::unique_ptr<RawClient> upgraded(int network, int host, quint16 port, const char* token) const {
    auto client = std::make_unique<RawClient>(kListenAddress, port, 0, sources->address(network, host));
    if (!client->connected() || !client->send(upgradeWith(token))) return nullptr;
    if (!client->readHead().startsWith("HTTP/1.1 101")) return nullptr;
    return client;
  }

  std::unique_ptr<LoopbackSources> sources;
};

TEST_F(WsUntrustedTest, OpenConnectionsWithoutValidCredentialsGiveWayToNewcomers) {
  // The rows rely on how the limits relate: two full addresses fill a /64, and eight full /64s
  // fill the total. If a limit changes, the host and network counts here must change with it, or
  // the flood no longer reaches the cap that the row names.
  const struct {
    const char* name;
    int floodNetworks;
    int floodHostsPerNetwork;
    const char* floodToken;
    int newcomerNetwork;
    int newcomerHost;
    bool newcomerComesIn;
  } cases[] = {
      {"a full address of untrusted connections; another from it", 1, 1, "bad", 0, 0, true},
      {"eight /64s full of untrusted connections (the total); a ninth /64", 8, 2, "bad", 8, 0, true},
      {"a /64 full of untrusted connections; a third address of it", 1, 2, "bad", 0, 2, true},
      {"a full address of trusted connections; another from it", 1, 1, "good", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TokenCheckingOwner owner;
    auto bound = WsListener::bind(QHostAddress(kListenAddress), 0, owner.handlers());
    ASSERT_TRUE(bound) << bound.error().toStdString();
    WsListener& listener = **bound;
    std::vector<std::unique_ptr<RawClient>> flood;
    // Connections open one after another, network 0 and host 0 first, so `flood.front()` is the
    // oldest of all. The last check of the loop depends on this order.
    for (int network = 0; network < c.floodNetworks; ++network)
      for (int host = 0; host < c.floodHostsPerNetwork; ++host)
        for (std::size_t i = 0; i < server_limits::kWsConnectionsPerAddress; ++i) {
          flood.push_back(upgraded(network, host, listener.port(), c.floodToken));
          ASSERT_TRUE(flood.back()) << "the flood's own upgrade was refused";
        }
    // The 101 can arrive before the owner has trusted the connection. Without this wait, a "good"
    // connection could still count as untrusted when the newcomer comes, and give way to it.
    owner.waitForOpened(int(flood.size()), listener);

    const auto newcomer = upgraded(c.newcomerNetwork, c.newcomerHost, listener.port(), "good");
    EXPECT_EQ(bool(newcomer), c.newcomerComesIn);
    // The same count holds for both outcomes: either one connection leaves as the newcomer enters,
    // or the newcomer is refused and nothing changes.
    EXPECT_EQ(listener.connectionCount(), flood.size()) << "a cap was passed or a connection lost";
    if (c.newcomerComesIn) {
      EXPECT_TRUE(flood.front()->closedByPeer()) << "not the oldest of the heaviest source gave way";
    }
  }
}

TEST_F(WsUntrustedTest, ARefusalEndsTheConnectionSoonWhateverThePeerDoes) {
  const struct {
    const char* name;
    bool pingsAfterTheRefusal;
  } cases[] = {
      {"never answers the close frame", false},
      {"keeps pinging instead of answering", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Time moves only by advanceBy(), so the two-second bound is tested without waiting it out.
    const auto clock = std::make_shared<ManualServerClock>();
    TokenCheckingOwner owner;
    owner.refuseOthers = true;
    auto bound = WsListener::bind(QHostAddress(kListenAddress), 0, owner.handlers(), clock);
    ASSERT_TRUE(bound) << bound.error().toStdString();
    WsListener& listener = **bound;
    const auto refused = upgraded(0, 0, listener.port(), "bad");
    ASSERT_TRUE(refused);
    // Two bytes of frame header, two of close code and the 18 letters of the reason make 22; the
    // -1 leaves out the string's terminating zero.
    const QByteArray closeFrame = refused->readBytes(4 + qsizetype(sizeof(kRefusalReason) - 1));
    // 0x88 is a final close frame, 0x14 its payload length of 20 (2 + 18), and 0x0fa1 the code
    // 4001.
    ASSERT_TRUE(closeFrame.startsWith(QByteArray("\x88\x14\x0f\xa1", 4))) << closeFrame.toHex().toStdString();

    // Four steps of 500 ms add up to exactly the bound of 2000 ms, with a sweep after each one.
    for (std::int64_t waited = 0; waited < kRefusalBoundMs; waited += 500) {
      // A deadline that started anew with every ping would never run out here. The result of
      // send() is ignored because the listener may already have closed the connection in an
      // earlier step.
      if (c.pingsAfterTheRefusal) refused->send(emptyClientFrame(0x9));
      clock->advanceBy(500);
      listener.sweepNow();
    }
    EXPECT_TRUE(refused->closedByPeer()) << "the refused connection outlived its bound";
    EXPECT_EQ(listener.connectionCount(), 0u);
  }
}

}  // namespace
