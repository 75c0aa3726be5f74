// Trusted WebSocket connections whose pages have long sent no message, with real sockets from addresses of
// several /64s that the test adds to the loopback device and the manual clock: at the total cap such a page
// gives way to one from a lighter /64, never to another device of its own household, and a page that sent
// a message lately keeps its place.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "loopback_sources.h"
#include "manual_server_clock.h"
#include "raw_client.h"
#include "server/ws/ws_listener.h"

namespace {

using server_test::LoopbackSources;
using server_test::ManualServerClock;
using server_test::RawClient;
using server_test::emptyClientFrame;

const QString kShareAddress = QStringLiteral("::1");
constexpr char kPageUpgrade[] =
    "GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
constexpr ConnectionLimits kShareLimits{.total = 4, .perNetwork = 2, .perAddress = 2};
constexpr std::int64_t kIdleAfterMs = 1'000;
// No pings while the test runs: only the turn to idle is under test.
constexpr WsKeepAlive kKeepAlive{.quietBeforePingMs = 3'600'000, .pongWaitMs = 15'000, .idleAfterMs = kIdleAfterMs};

// Trusts every connection, as the owner does one with valid credentials; counts what comes in.
struct TrustingOwner {
  std::atomic_int opened{0};
  std::atomic_int messages{0};

  WsHandlers handlers() {
    WsHandlers handlers;
    handlers.acceptsPath = [](const QString&) { return true; };
    handlers.opened = [this](std::shared_ptr<WsConnection> connection, HttpRequestView) {
      connection->trust();
      ++opened;
    };
    handlers.message = [this](WsConnection&, QByteArray) { ++messages; };
    return handlers;
  }

  // Until `counter` reached `count` on the network thread, then a round trip there, so that what the
  // owner asked of the connections has been done.
  static void waitFor(const std::atomic_int& counter, int count, WsListener& listener) {
    for (QDeadlineTimer safety(server_test::kSafetyMs); counter < count;) {
      ASSERT_FALSE(safety.hasExpired()) << "the connections did not get there";
      QThread::yieldCurrentThread();
    }
    listener.connectionCount();
  }
};

TEST(WsIdleShareTest, AnIdleTrustedPageGivesWayOnlyToAPageOfALighterHousehold) {
  const LoopbackSources sources(3, 3);
  if (!sources.ready()) GTEST_SKIP() << sources.failure().toStdString();
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> pages;  // network, host: each opens a page
    bool messageAfterIdle;
    std::pair<int, int> newcomer;
    bool newcomerComesIn;
  } cases[] = {
      {"the total full of idle pages of two /64s; a page of a third", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, false, {2, 0}, true},
      {"a /64 full of idle pages; another device of it", {{0, 0}, {0, 1}}, false, {0, 2}, false},
      {"the total full of pages that sent a message since; a page of a third /64",
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, true, {2, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clock = std::make_shared<ManualServerClock>();
    TrustingOwner owner;
    auto bound = WsListener::bind(QHostAddress(kShareAddress), 0, owner.handlers(), clock, kShareLimits, kKeepAlive);
    ASSERT_TRUE(bound) << bound.error().toStdString();
    WsListener& listener = **bound;
    const auto upgraded = [&](std::pair<int, int> source) -> std::unique_ptr<RawClient> {
      auto client = std::make_unique<RawClient>(kShareAddress, listener.port(), 0,
                                                sources.address(source.first, source.second));
      if (!client->send(kPageUpgrade) || !client->readHead().startsWith("HTTP/1.1 101")) return nullptr;
      return client;
    };
    std::vector<std::unique_ptr<RawClient>> pages;
    for (const auto& source : c.pages) {
      pages.push_back(upgraded(source));
      ASSERT_TRUE(pages.back()) << "a page of the household was refused";
    }
    TrustingOwner::waitFor(owner.opened, int(pages.size()), listener);
    clock->advanceBy(kIdleAfterMs);
    listener.sweepNow();
    if (c.messageAfterIdle) {
      for (const auto& page : pages) ASSERT_TRUE(page->send(emptyClientFrame(0x1)));
      TrustingOwner::waitFor(owner.messages, int(pages.size()), listener);
    }

    const auto newcomer = upgraded(c.newcomer);
    EXPECT_EQ(bool(newcomer), c.newcomerComesIn);
    EXPECT_EQ(listener.connectionCount(), pages.size()) << "a cap was passed or a page lost";
    if (c.newcomerComesIn) {
      EXPECT_TRUE(pages.front()->closedByPeer()) << "not the oldest page of the heaviest household gave way";
    }
  }
}

}  // namespace
