// The WebSocket listener on [::1] and a free port, with Debian's python3-websockets as the client: an
// accepted path echoes in order, other paths 404, a plain GET is refused, an oversized message closes the
// connection, and a slow upgrade head closes on the manual clock.
#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>

#include "manual_server_clock.h"
#include "raw_client.h"
#include "server/ws/ws_listener.h"
#include "vexilo_test_paths.h"

namespace {

using server_test::ManualServerClock;
using server_test::RawClient;

class WsListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WsHandlers handlers;
    handlers.acceptsPath = [](const QString& path) { return path == u"/pick/ws"; };
    handlers.opened = [this](std::shared_ptr<WsConnection> connection, HttpRequestView upgrade) {
      connection->send("project " + upgrade.query.value(QStringLiteral("projectId")).toUtf8());
      ++opened;
    };
    handlers.message = [](WsConnection& connection, QByteArray message) {
      connection.send("echo " + message);
    };
    handlers.closed = [this](WsConnection&) { ++closed; };
    auto bound = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, handlers, clock);
    ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
    listener = std::move(*bound);
  }

  QString client(const char* action, const QString& pathAndQuery) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(vexilo::test_path("VEXILO_WS_CLIENT")), QString::fromLatin1(action),
                  QStringLiteral("ws://[::1]:%1%2").arg(listener->port()).arg(pathAndQuery)});
    if (!python.waitForFinished(30'000)) return QStringLiteral("timed out");
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed() + QString::fromUtf8(python.readAllStandardError()).trimmed();
  }

  std::shared_ptr<ManualServerClock> clock = std::make_shared<ManualServerClock>();
  std::unique_ptr<WsListener> listener;
  std::atomic_int opened{0};
  std::atomic_int closed{0};
};

TEST_F(WsListenerTest, AcceptedPathOpensAndAnswersInOrder) {
  ASSERT_TRUE(listener);
  // The first frame the client reads is the greeting sent on opening, before the echo.
  EXPECT_EQ(client("echo", QStringLiteral("/pick/ws?projectId=12&t=abc")), QStringLiteral("project 12"));
  EXPECT_EQ(opened.load(), 1);
}

TEST_F(WsListenerTest, OtherPathsAndPlainRequestsAreRefused) {
  ASSERT_TRUE(listener);
  EXPECT_EQ(client("status", QStringLiteral("/other")), QStringLiteral("404"));
  EXPECT_EQ(client("status", QStringLiteral("/pick/ws/x")), QStringLiteral("404"));
  RawClient plain(QStringLiteral("::1"), listener->port());
  plain.send("GET /pick/ws HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto answer = plain.readAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 426);
  EXPECT_TRUE(plain.closedByPeer());
  EXPECT_EQ(opened.load(), 0);
}

TEST_F(WsListenerTest, OversizedMessageClosesTheConnection) {
  ASSERT_TRUE(listener);
  EXPECT_EQ(client("oversize", QStringLiteral("/pick/ws?projectId=1")), QStringLiteral("1009"));
  EXPECT_EQ(listener->connectionCount(), 0u);
}

TEST_F(WsListenerTest, SlowUpgradeHeadClosesOnTheClock) {
  ASSERT_TRUE(listener);
  RawClient slow(QStringLiteral("::1"), listener->port());
  slow.send("GET /pick/ws HTTP/1.1\r\nHost: x\r\nUpgrade: web");
  // The head's time counts from the accept, which the network thread makes a moment after the connect.
  for (int round = 0; round < 100'000 && listener->connectionCount() == 0; ++round) {
  }
  clock->advanceBy(9'999);
  listener->sweepNow();
  EXPECT_EQ(listener->connectionCount(), 1u);
  clock->advanceBy(1);
  listener->sweepNow();
  EXPECT_TRUE(slow.closedByPeer());
}

}  // namespace
