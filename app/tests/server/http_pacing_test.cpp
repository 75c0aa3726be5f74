// The pace of HTTP answers with real sockets and the manual clock: an answer that falls behind the least
// rate over a window, or outlasts its whole time, is closed, while one read in time comes whole; a run of
// pipelined requests ends the connection at its bound; slow readers pipelining requests that fill a cap give
// way to a newcomer from a lighter source (peers on addresses the test adds to the loopback device); a
// finished connection no longer counts against the caps, so it never pushes out a live one.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "loopback_sources.h"
#include "manual_server_clock.h"
#include "raw_client.h"
#include "send_buffer_limits.h"
#include "server/http/http_listener.h"

namespace {

using server_test::LoopbackSources;
using server_test::ManualServerClock;
using server_test::RawAnswer;
using server_test::RawClient;

const QString kPacedAddress = QStringLiteral("::1");
// The receive buffer of a reader that takes its answers slowly.
constexpr int kSlowReaderBuffer = 4096;

QByteArray requestFor(const char* path, const char* fields = "") {
  return QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n";
}

QByteArray repeated(const QByteArray& request, int times) {
  QByteArray all;
  for (int i = 0; i < times; ++i) all += request;
  return all;
}

// "/held" waits until the test answers it; "/page" is small; anything else is `body`.
class PacedServer {
 public:
  explicit PacedServer(QByteArray body, ConnectionLimits limits = {16, 0, 16}, HttpPacing pacing = {})
      : _body(std::move(body)) {
    auto bound = HttpListener::bind(QHostAddress(kPacedAddress), 0, [this](HttpRequestView request, HttpRespond respond) {
      if (request.path == u"/page") return respond(HttpAnswer::text(200, "page"));
      if (request.path != u"/held") return respond(HttpAnswer::text(200, _body));
      const std::lock_guard lock(_mutex);
      _held = std::move(respond);
    }, clock, limits, pacing);
    if (bound) listener = std::move(*bound);
    else ADD_FAILURE() << bound.error().toStdString();
  }

  // Answers "/held" once its request has come in.
  void answerHeld() {
    for (QDeadlineTimer safety(server_test::kSafetyMs);; QThread::yieldCurrentThread()) {
      ASSERT_FALSE(safety.hasExpired()) << "the held request never came";
      const std::lock_guard lock(_mutex);
      if (!_held) continue;
      (*_held)(HttpAnswer::text(200, "held"));
      _held.reset();
      return;
    }
  }

  std::shared_ptr<ManualServerClock> clock = std::make_shared<ManualServerClock>();
  std::unique_ptr<HttpListener> listener;

 private:
  QByteArray _body;
  std::mutex _mutex;
  std::optional<HttpRespond> _held;
};

TEST(HttpPacingTest, AnAnswerFallingBehindItsPaceIsClosedAndOneReadInTimeComesWhole) {
  const QByteArray body(server_test::streamedFileBytes(), 'p');
  // More than the kernel holds for a reader that takes nothing, less than the body.
  const std::uint64_t beyondTheKernel = std::uint64_t(server_test::largestSendBuffer()) + (1 << 20);
  constexpr qint64 kMiB = 1 << 20;
  struct Step {
    qint64 readBytes;  // before the clock moves
    std::int64_t advanceMs;
    bool stillOpen;
  };
  const struct {
    const char* name;
    HttpPacing pacing;
    bool readsWhole;
    std::vector<Step> steps;
  } cases[] = {
      {"reads nothing: closed when its first window ends", {60'000, 1'000, beyondTheKernel, 16}, false,
       {{0, 999, true}, {0, 1, false}}},
      {"reads on, but the whole answer outlasts its time", {3'000, 1'000, 0, 16}, false,
       {{kMiB, 1'000, true}, {kMiB, 1'000, true}, {kMiB, 999, true}, {0, 1, false}}},
      {"reads it whole at once: kept for its next request", {3'000, 1'000, beyondTheKernel, 16}, true,
       {{0, 1'000, true}, {0, 2'000, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PacedServer server(body, {16, 0, 16}, c.pacing);
    ASSERT_TRUE(server.listener);
    RawClient reader(kPacedAddress, server.listener->port(), kSlowReaderBuffer);
    ASSERT_TRUE(reader.send(requestFor("/asset")));
    ASSERT_TRUE(reader.readable());  // the answer is under way
    qint64 received = 0;
    if (c.readsWhole) {
      const auto answer = reader.readAnswer();
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->body == body);
    }
    for (const Step& step : c.steps) {
      received += reader.readBytes(step.readBytes).size();
      server.clock->advanceBy(step.advanceMs);
      server.listener->sweepNow();
      EXPECT_EQ(server.listener->connectionCount(), step.stillOpen ? 1u : 0u) << "after " << step.advanceMs << " ms";
    }
    if (c.readsWhole) continue;
    received += reader.readToClose().size();
    EXPECT_FALSE(reader.timedOut());
    EXPECT_LT(received, body.size()) << "the answer left whole although it was closed";
  }
}

TEST(HttpPacingTest, PipelinedRequestsEndTheConnectionAtTheirBound) {
  constexpr int kBound = 4;
  constexpr int kRequests = 20;
  const struct {
    const char* name;
    bool pipelined;
    int answers;
  } cases[] = {
      {"twenty requests sent at once", true, kBound},
      {"twenty requests, each after the answer before it", false, kRequests},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PacedServer server(QByteArray(2048, 'a'), {16, 0, 16}, {60'000, 10'000, 1, kBound});
    ASSERT_TRUE(server.listener);
    RawClient reader(kPacedAddress, server.listener->port(), kSlowReaderBuffer);
    std::vector<RawAnswer> answers;
    if (c.pipelined) {
      // The first answer waits until all of them have been sent.
      ASSERT_TRUE(reader.send(requestFor("/held") + repeated(requestFor("/asset"), kRequests - 1)));
      server.answerHeld();
      while (const auto answer = reader.readAnswer()) answers.push_back(*answer);
    } else {
      for (int i = 0; i < kRequests; ++i) {
        ASSERT_TRUE(reader.send(requestFor("/asset")));
        const auto answer = reader.readAnswer();
        ASSERT_TRUE(answer) << "answer " << i;
        answers.push_back(*answer);
      }
    }
    ASSERT_EQ(int(answers.size()), c.answers);
    for (const RawAnswer& answer : answers) EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answers.back().header("Connection") == "close", c.pipelined);
  }
}

TEST(HttpPacingTest, SlowPipeliningReadersGiveWayToANewcomerFromALighterSource) {
  const LoopbackSources sources(3, 3);
  if (!sources.ready()) GTEST_SKIP() << sources.failure().toStdString();
  constexpr ConnectionLimits kLimits{.total = 8, .perNetwork = 4, .perAddress = 2};
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> slowSources;  // network, host
    std::pair<int, int> newcomer;
  } cases[] = {
      {"an address full of slow readers; another connection of it", {{0, 0}}, {0, 0}},
      {"two devices of a /64 full of slow readers; a third device of it", {{0, 0}, {0, 1}}, {0, 2}},
      {"two /64s full of slow readers; a third /64", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each answer more than the kernel holds for its reader: the first stays under way.
    PacedServer server(QByteArray(server_test::streamedFileBytes(), 'a'), kLimits);
    ASSERT_TRUE(server.listener);
    const quint16 port = server.listener->port();
    std::vector<std::unique_ptr<RawClient>> slow;
    for (const auto& [network, host] : c.slowSources)
      for (std::size_t i = 0; i < kLimits.perAddress; ++i) {
        slow.push_back(std::make_unique<RawClient>(kPacedAddress, port, kSlowReaderBuffer, sources.address(network, host)));
        ASSERT_TRUE(slow.back()->send(repeated(requestFor("/asset"), 50)));
      }
    for (const auto& reader : slow) ASSERT_TRUE(reader->readable()) << "a slow reader got no answer";

    RawClient newcomer(kPacedAddress, port, 0, sources.address(c.newcomer.first, c.newcomer.second));
    ASSERT_TRUE(newcomer.send(requestFor("/page")));
    const auto answer = newcomer.readAnswer();
    ASSERT_TRUE(answer) << "the newcomer was refused";
    EXPECT_EQ(answer->body, "page");
    EXPECT_EQ(server.listener->connectionCount(), slow.size()) << "not exactly one slow reader gave way";
  }
}

TEST(HttpPacingTest, AFinishedConnectionNoLongerCountsAndNeverPushesOutALiveOne) {
  PacedServer server("x", {.total = 8, .perNetwork = 0, .perAddress = 2});
  ASSERT_TRUE(server.listener);
  const quint16 port = server.listener->port();
  RawClient live(kPacedAddress, port);
  ASSERT_TRUE(live.send(requestFor("/page")) && live.readAnswer());
  // Its last answer sent, the server lingers for the rest of what this peer may send.
  RawClient finished(kPacedAddress, port);
  ASSERT_TRUE(finished.send(requestFor("/page", "Connection: close\r\n")));
  const auto last = finished.readAnswer();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->header("Connection"), "close");

  RawClient newcomer(kPacedAddress, port);
  ASSERT_TRUE(newcomer.send(requestFor("/page")));
  EXPECT_TRUE(newcomer.readAnswer()) << "the newcomer was refused";
  ASSERT_TRUE(live.send(requestFor("/page")));
  EXPECT_TRUE(live.readAnswer()) << "the live keep-alive connection was pushed out";
}

}  // namespace
