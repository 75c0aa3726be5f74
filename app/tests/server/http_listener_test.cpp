// The HTTP listener on [::1] and a free port, driven by a raw socket client as a hostile peer would drive
// it: bounded heads, refused bodies and targets, deadlines on a manual clock, keep-alive, pipelining,
// HTTP/1.0, connection caps, streamed files, HEAD and byte ranges, absolute-form targets and a randomised run
// of mutated requests.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include "manual_server_clock.h"
#include "send_buffer_limits.h"
#include "raw_client.h"
#include "server/http/connection_caps.h"
#include "server/http/http_listener.h"

namespace {

using server_test::ManualServerClock;
using server_test::RawClient;

// Each test sends raw bytes to a real HttpListener and reads what comes back, so framing, closes
// and field values are checked as a peer sees them. The fixture binds a port the system picks and
// answers through handle(), whose default body repeats the method, the decoded path and the query,
// which shows how the listener understood a request. Time comes from a manual clock: a test
// advances it and calls sweepNow() to have the deadlines judged. A test that needs other caps or
// another address drops the listener and binds a new one.
const QHostAddress kLoopback(QStringLiteral("::1"));

// The body of "/digits".
constexpr char kDigits[] = "0123456789abcdefghij";

// The receive window of a client that stops reading.
constexpr int kSlowClientWindow = 64 * 1024;

using server_test::streamedFileBytes;

// Answers the path and the sorted query; "/file" streams the fixture file, "/throw" throws.
class HttpListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the paths are set here. A test that asks for "/file" or "/small" with content must
    // first write the file.
    ASSERT_TRUE(dir.isValid());
    bigFile = dir.filePath(QStringLiteral("big.bin"));
    smallFile = dir.filePath(QStringLiteral("small.html"));
    // 16 connections in all, 8 from one /64. If the bind fails this is null, which is why the
    // tests begin by asserting `listener`.
    listener = bindOrFail(kLoopback, {16, 8});
  }

  std::unique_ptr<HttpListener> bindOrFail(const QHostAddress& address, ConnectionLimits caps) {
    auto bound = HttpListener::bind(address, 0, [this](HttpRequestView request, HttpRespond respond) {
      handle(std::move(request), std::move(respond));
    }, clock, caps);
    if (!bound) {
      // A function that returns a value cannot use ASSERT, so the failure is recorded here and the
      // null pointer stops the test at its own assertion.
      ADD_FAILURE() << "no IPv6 loopback to bind: " << bound.error().toStdString();
      return nullptr;
    }
    return std::move(*bound);
  }

  void handle(HttpRequestView request, HttpRespond respond) {
    if (request.path == u"/throw") throw std::runtime_error("handler failed");
    if (request.path == u"/file" || request.path == u"/small") {
      HttpAnswer answer;
      answer.filePath = request.path == u"/file" ? bigFile : smallFile;
      return respond(answer);
    }
    if (request.path == u"/digits") {
      HttpAnswer answer = HttpAnswer::text(200, kDigits);
      // The tag gives If-Range something to match or miss.
      answer.setHeader("ETag", "\"d1\"");
      return respond(answer);
    }
    // The same bytes as "/digits" under another status, to show that a Range has no effect on a
    // 404.
    if (request.path == u"/missing") return respond(HttpAnswer::text(404, kDigits));
    if (request.path == u"/unchanged") {
      HttpAnswer answer = HttpAnswer::empty(304);
      answer.setHeader("ETag", "\"d1\"");
      return respond(answer);
    }
    // For "/a?x=1&z" the body is "GET /a x=1 z=": a key without a value still shows its equals
    // sign.
    QByteArray body = request.method + ' ' + request.path.toUtf8();
    for (auto it = request.query.cbegin(); it != request.query.cend(); ++it)
      body += ' ' + it.key().toUtf8() + '=' + it.value().toUtf8();
    respond(HttpAnswer::text(200, body));
  }

  RawClient client() { return RawClient(QStringLiteral("::1"), listener->port()); }

  // The file "/file" streams: numbered lines of 16 bytes.
  QByteArray writeBigFile() const { return writeLines(bigFile, streamedFileBytes()); }
  // The file "/small": a page's size, read whole and sent with its head.
  QByteArray writeSmallFile() const { return writeLines(smallFile, 1600); }

  // Each line is its own number, 15 hex digits and a newline, so bytes sent twice, left out or
  // moved change the content. The size is rounded down to whole lines: 1600 bytes make 100. An
  // empty result means the file could not be written, and callers assert against it.
  static QByteArray writeLines(const QString& path, qint64 bytes) {
    const qint64 lines = bytes / 16;
    QByteArray content;
    content.reserve(lines * 16);
    // 16 characters and the terminating NUL of snprintf; only the 16 are appended.
    char line[17];
    for (qint64 i = 0; i < lines; ++i) {
      std::snprintf(line, sizeof line, "%015llx\n", static_cast<unsigned long long>(i));
      content.append(line, 16);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    return content;
  }

  QTemporaryDir dir;
  QString bigFile;
  QString smallFile;
  std::shared_ptr<ManualServerClock> clock = std::make_shared<ManualServerClock>();
  // Declared last, so it is destroyed first: its handler captures the fixture and reads the paths
  // above.
  std::unique_ptr<HttpListener> listener;
};

TEST_F(HttpListenerTest, HostileHeadsAreAnsweredThenClosed) {
  ASSERT_TRUE(listener);
  QByteArray manyHeaders = "GET / HTTP/1.1\r\nHost: x\r\n";
  // 120 fields besides Host; together they pass the listener's bound on a head although each line
  // is short.
  for (int i = 0; i < 120; ++i) manyHeaders += "X-" + QByteArray::number(i) + ": v\r\n";
  // The handler never sees these requests: it would answer them with 200 and an echo, whatever
  // their method. The raw NUL case gives its length, 30, because a plain literal would end at the
  // NUL. The escaped cases show that the check also covers decoded text: %C2%85 is the UTF-8 form
  // of the control character U+0085.
  const struct {
    const char* name;
    QByteArray request;
    int status;
    QByteArray body;
  } cases[] = {
      {"long line", "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431, ""},
      {"many headers", manyHeaders + "\r\n", 431, ""},
      {"POST announcing 10 GB", "POST /pick/1 HTTP/1.1\r\nHost: x\r\nContent-Length: 10737418240\r\nExpect: 100-continue\r\n\r\n", 403, "method"},
      {"PUT with a body", "PUT /x HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 403, "method"},
      {"chunked GET", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400, ""},
      {"GET with a body", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 400, ""},
      {"absolute form naming port 80", "GET http://[::1]/pick/1 HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"asterisk", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"NUL in the target", QByteArray("GET /a\0b HTTP/1.1\r\nHost: x\r\n\r\n", 30), 400, ""},
      {"escaped NUL in the path", "GET /evil.html%00.jpg HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"escaped NUL in a query value", "GET /f?rel=evil.svg%00.jpg HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"escaped NUL in a query key", "GET /f?a%00b=1 HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"escaped C0 control", "GET /f?rel=a%0Ab HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"escaped DEL", "GET /f?rel=a%7F HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"escaped C1 control", "GET /f?rel=a%C2%85 HTTP/1.1\r\nHost: x\r\n\r\n", 400, ""},
      {"control byte in a field", "GET / HTTP/1.1\r\nHost: x\x01y\r\n\r\n", 400, ""},
      {"not HTTP", "HELLO THERE\r\n\r\n", 400, ""},
  };
  for (const auto& c : cases) {
    // A fresh connection for each case, since each one ends with the server closing it.
    RawClient peer = client();
    ASSERT_TRUE(peer.connected()) << c.name;
    peer.send(c.request);
    const auto answer = peer.readAnswer();
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->body, c.body) << c.name;
    EXPECT_EQ(answer->header("X-Content-Type-Options"), "nosniff") << c.name;
    // The close is what keeps an unread body harmless to the framing: the "hello" after the
    // refused PUT would otherwise be taken for the start of the next request.
    EXPECT_TRUE(peer.closedByPeer()) << c.name;
  }
}

TEST_F(HttpListenerTest, SlowHeadAndIdleConnectionsCloseOnTheClock) {
  ASSERT_TRUE(listener);
  RawClient slow = client();
  // The head is left unfinished on purpose, so this connection falls under the deadline for heads.
  slow.send("GET / HTTP/1.1\r\nHost:");
  RawClient idle = client();
  idle.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  // Reading the answer first puts this connection into its idle time before the clock moves.
  ASSERT_TRUE(idle.readAnswer());
  // An unfinished head gets 10,000 ms: at 9,999 both connections stay, and one more closes the
  // slow one. The idle one has its own, longer limit and is still counted then.
  clock->advanceBy(9'999);
  listener->sweepNow();
  EXPECT_EQ(listener->connectionCount(), 2u);
  clock->advanceBy(1);
  listener->sweepNow();
  EXPECT_TRUE(slow.closedByPeer());
  EXPECT_EQ(listener->connectionCount(), 1u);
  // The idle time counts from the answer's end, which the network thread may record a moment late.
  clock->advanceBy(30'000);
  listener->sweepNow();
  EXPECT_TRUE(idle.closedByPeer());
  EXPECT_EQ(listener->connectionCount(), 0u);
}

TEST_F(HttpListenerTest, KeepAlivePipeliningAndHttp10) {
  ASSERT_TRUE(listener);
  RawClient peer = client();
  // Both requests go out in one write, and the answers must come back whole and in order. The dot
  // segments are resolved before the handler sees the path, so "/b/../c/./d" becomes "/c/d".
  peer.send("GET /a?x=1&y=%E4%BD%A0&z HTTP/1.1\r\nHost: x\r\n\r\nGET /b/../c/./d HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto first = peer.readAnswer();
  const auto second = peer.readAnswer();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, QByteArray("GET /a x=1 y=\xE4\xBD\xA0 z="));
  EXPECT_EQ(second->body, "GET /c/d");
  peer.send("HEAD /e HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto third = peer.readToClose();
  EXPECT_TRUE(third.startsWith("HTTP/1.1 200")) << third.toStdString();

  RawClient old = client();
  // The keep-alive wish of an HTTP/1.0 client is not followed: it gets an HTTP/1.0 answer and then
  // the close.
  old.send("GET /old HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  const auto answer = old.readAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "GET /old");
  EXPECT_TRUE(answer->head.startsWith("HTTP/1.0 200"));
  EXPECT_TRUE(old.closedByPeer());
}

TEST_F(HttpListenerTest, HandlerErrorsAnswer500AndTheServerGoesOn) {
  ASSERT_TRUE(listener);
  RawClient peer = client();
  // The second request is already waiting when the handler throws, so the 500 must neither close
  // the connection nor put it out of step.
  peer.send("GET /throw HTTP/1.1\r\nHost: x\r\n\r\nGET /after HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto failed = peer.readAnswer();
  const auto after = peer.readAnswer();
  ASSERT_TRUE(failed && after);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(after->body, "GET /after");
  // handle() sets no such field for this path.
  EXPECT_EQ(after->header("Referrer-Policy"), "no-referrer");
}

TEST_F(HttpListenerTest, ConnectionsBeyondTheCapCloseAtOnceWhileOthersAreServed) {
  listener.reset();
  // Three in all but two for one /64, so the third client is refused by the network cap while the
  // total still has room.
  listener = bindOrFail(kLoopback, {3, 2});
  ASSERT_TRUE(listener);
  RawClient first = client();
  RawClient second = client();
  // Waiting for each answer makes certain that both connections are admitted before the third one
  // arrives.
  ASSERT_TRUE(first.send("GET /1 HTTP/1.1\r\nHost: x\r\n\r\n") && first.readAnswer());
  ASSERT_TRUE(second.send("GET /2 HTTP/1.1\r\nHost: x\r\n\r\n") && second.readAnswer());
  RawClient third = client();  // a third from the same /64
  third.send("GET /3 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(third.closedByPeer());
  first.send("GET /again HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto again = first.readAnswer();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "GET /again");
}

// A program started while the server runs (a browser opening a link) does not inherit its listening socket:
// once the server stops, its port can be bound again although that program still runs.
TEST_F(HttpListenerTest, AProgramStartedMeanwhileDoesNotKeepThePort) {
  ASSERT_TRUE(listener);
  QProcess started;
  // Started after the bind, so it would hold a copy of the listening socket if that were
  // inheritable. It sleeps long enough to be still running at the second bind.
  started.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(started.waitForStarted());
  // Read before the reset, after which there is no listener to ask.
  const quint16 port = listener->port();
  listener.reset();
  auto again = HttpListener::bind(kLoopback, port, [](HttpRequestView, HttpRespond respond) {
    respond(HttpAnswer::text(200, "again"));
  }, clock, {4, 4});
  EXPECT_TRUE(again.has_value()) << (again ? std::string() : again.error().toStdString());
  started.kill();
  started.waitForFinished();
}

TEST_F(HttpListenerTest, AnyAddressTakesNoIpv4Peers) {
  listener.reset();
  // Binding "::" can also take IPv4 peers on a dual-stack socket; this listener must not.
  listener = bindOrFail(QHostAddress(QStringLiteral("::")), {4, 4});
  ASSERT_TRUE(listener);
  EXPECT_FALSE(RawClient(QStringLiteral("127.0.0.1"), listener->port()).connected());
  // Shows that the IPv4 refusal above was not simply a listener that takes nobody.
  RawClient v6 = client();
  ASSERT_TRUE(v6.connected());
  v6.send("GET /v6 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(v6.readAnswer());
}

TEST_F(HttpListenerTest, FilesStreamWholeAndCloseDropsADownloadUnderWay) {
  ASSERT_TRUE(listener);
  const QByteArray expected = writeBigFile();
  ASSERT_FALSE(expected.isEmpty()) << "cannot write " << bigFile.toStdString();
  RawClient whole = client();
  whole.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto answer = whole.readAnswer();
  ASSERT_TRUE(answer);
  // The size is compared on its own so that a short answer prints two numbers. The content goes
  // through EXPECT_TRUE, which keeps the whole file out of the log.
  EXPECT_EQ(answer->body.size(), expected.size());
  EXPECT_TRUE(answer->body == expected);

  // The small window holds the server back, so the file is still being sent when the listener
  // closes.
  RawClient slow(QStringLiteral("::1"), listener->port(), kSlowClientWindow);
  slow.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(slow.readable());  // the download has begun; the client reads no further
  listener->close();
  const QByteArray rest = slow.readToClose();
  // The end must come from the server's close and not from the client's own time limit.
  EXPECT_FALSE(slow.timedOut());
  EXPECT_LT(rest.size(), expected.size());
}

// Readers that leave (a close with the answer unread resets the connection, after a half close or
// not) while their file is being sent cost their own connections only: the broken pipe does not end the process, and the next reader is
// sent the whole file.
TEST_F(HttpListenerTest, ReadersThatResetMidFileLeaveTheServerServing) {
  ASSERT_TRUE(listener);
  const QByteArray expected = writeBigFile();
  ASSERT_FALSE(expected.isEmpty()) << "cannot write " << bigFile.toStdString();
  for (int i = 0; i < 4; ++i) {
    // Destroyed at the end of each round with most of the file unread, which is what resets the
    // connection.
    RawClient leaving(QStringLiteral("::1"), listener->port(), kSlowClientWindow);
    leaving.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(leaving.readable());
    // Rounds 0 and 2 half-close first, 1 and 3 do not, so both ways of leaving are covered twice.
    if (i % 2 == 0) leaving.finishSending();  // the half-closed connection's reset reads as a broken pipe
  }
  RawClient whole = client();
  whole.send("GET /file HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto answer = whole.readAnswer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->body == expected);
}

// The answer's head as sent, up to and with its blank line, and whether anything followed it.
struct HeadOnly {
  QByteArray head;
  bool bodyFollowed = true;
};
HeadOnly headOnly(const QByteArray& received) {
  const qsizetype end = received.indexOf("\r\n\r\n");
  // Without a blank line all the bytes count as the head, and the callers' checks on the head then
  // report them.
  if (end < 0) return {received, false};
  return {received.left(end + 4), received.size() > end + 4};
}

TEST_F(HttpListenerTest, SingleRangesOfFilesAndBytesAnswer206Or416AndTheRestWhole) {
  ASSERT_TRUE(listener);
  const QByteArray file = writeBigFile();
  ASSERT_FALSE(file.isEmpty()) << "cannot write " << bigFile.toStdString();
  const QByteArray small = writeSmallFile();
  ASSERT_FALSE(small.isEmpty()) << "cannot write " << smallFile.toStdString();
  const QByteArray digits(kDigits);
  // Three ways of answering: a streamed file, a small file sent along with its head, and bytes
  // from memory. The same range rules must hold for all of them.
  const struct {
    const char* path;
    QByteArray content;
  } bodies[] = {{"/file", file}, {"/small", small}, {"/digits", digits}};
  for (const auto& body : bodies) {
    const qsizetype size = body.content.size();
    const QByteArray sizeText = QByteArray::number(size);
    // With the 20 digits: "-10" gives bytes 10 to 19, "-25" asks for more than there is and gives
    // all 20 as a 206, and "20-" starts just past the end and gives a 416. Several ranges, a
    // reversed one, another unit or broken syntax make the field ignored, so the whole body comes
    // with 200. A weak tag in If-Range does not match even where its text is that of the tag sent,
    // as with "/digits".
    const struct {
      QByteArray fields;
      int status;
      qsizetype first, length;  // the bytes expected; a length of -1: none, a 416
    } cases[] = {
        {"Range: bytes=0-15\r\n", 206, 0, 16},
        {"Range: bytes=16-\r\n", 206, 16, size - 16},
        {"Range: bytes=-10\r\n", 206, size - 10, 10},
        {"Range: bytes=-" + QByteArray::number(size + 5) + "\r\n", 206, 0, size},
        {"Range: bytes=3-999999999999\r\n", 206, 3, size - 3},
        {"Range: BYTES=4-4\r\n", 206, 4, 1},
        {"Range: bytes=" + QByteArray::number(size - 1) + "-\r\n", 206, size - 1, 1},
        {"Range: bytes=" + sizeText + "-\r\n", 416, 0, -1},
        {"Range: bytes=-0\r\n", 416, 0, -1},
        {"Range: bytes=0-1,4-5\r\n", 200, 0, size},
        {"Range: bytes=5-2\r\n", 200, 0, size},
        {"Range: items=0-1\r\n", 200, 0, size},
        {"Range: bytes=x-1\r\n", 200, 0, size},
        {"Range: bytes=-\r\n", 200, 0, size},
        {"Range: bytes=0-1\r\nIf-Range: \"other\"\r\n", 200, 0, size},
        {"Range: bytes=0-1\r\nIf-Range: W/\"d1\"\r\n", 200, 0, size},
        {"", 200, 0, size},
    };
    // One connection for the whole table: an answer one byte off its announced length breaks the next.
    RawClient peer = client();
    for (const auto& c : cases) {
      const std::string name = std::string(body.path) + " " + c.fields.toStdString();
      ASSERT_TRUE(peer.send("GET " + QByteArray(body.path) + " HTTP/1.1\r\nHost: x\r\n" + c.fields + "\r\n")) << name;
      const auto answer = peer.readAnswer();
      ASSERT_TRUE(answer) << name;
      EXPECT_EQ(answer->status, c.status) << name;
      EXPECT_EQ(answer->header("Accept-Ranges"), "bytes") << name;
      // A 416 carries no bytes, only the full size, so `first` and the body comparison below do
      // not apply.
      if (c.length < 0) {
        EXPECT_TRUE(answer->body.isEmpty()) << name;
        EXPECT_EQ(answer->header("Content-Range"), "bytes */" + sizeText) << name;
        continue;
      }
      EXPECT_TRUE(answer->body == body.content.mid(c.first, c.length)) << name << ": " << answer->body.size() << " bytes";
      // The last position is inclusive: first 0 and length 16 read "bytes 0-15/" and the size. A
      // whole answer must not carry the field at all, hence the empty value.
      EXPECT_EQ(answer->header("Content-Range"),
                c.status == 206 ? "bytes " + QByteArray::number(c.first) + '-' + QByteArray::number(c.first + c.length - 1) +
                                      '/' + sizeText
                                : QByteArray())
          << name;
    }
  }

  // An If-Range naming the entity tag sent applies the range; answers that are not 200 stay whole.
  RawClient peer = client();
  // The tag matches, so digits 2 and 3 come back, which are "23". The 404 sent for the second
  // request ignores its Range.
  peer.send("GET /digits HTTP/1.1\r\nHost: x\r\nRange: bytes=2-3\r\nIf-Range: \"d1\"\r\n\r\n"
            "GET /missing HTTP/1.1\r\nHost: x\r\nRange: bytes=2-3\r\n\r\n");
  const auto tagged = peer.readAnswer();
  const auto missing = peer.readAnswer();
  ASSERT_TRUE(tagged && missing);
  EXPECT_EQ(tagged->status, 206);
  EXPECT_EQ(tagged->body, "23");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, digits);
}

TEST_F(HttpListenerTest, HeadAnswersTheHeadOfTheGetWithoutItsBody) {
  ASSERT_TRUE(listener);
  const QByteArray file = writeBigFile();
  ASSERT_FALSE(file.isEmpty()) << "cannot write " << bigFile.toStdString();
  const QByteArray small = writeSmallFile();
  ASSERT_FALSE(small.isEmpty()) << "cannot write " << smallFile.toStdString();
  // `length` is what a GET would send, and the HEAD must announce it although no body follows.
  const struct {
    const char* request;
    int status;
    qsizetype length;
  } cases[] = {
      {"HEAD /file", 200, file.size()},
      {"HEAD /small", 200, small.size()},
      {"HEAD /digits", 200, static_cast<qsizetype>(std::strlen(kDigits))},
      {"HEAD /missing", 404, static_cast<qsizetype>(std::strlen(kDigits))},
  };
  for (const auto& c : cases) {
    RawClient peer = client();
    // Range is defined for GET only: a HEAD names the whole length.
    peer.send(QByteArray(c.request) + " HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\nConnection: close\r\n\r\n");
    // The request asks for a close, so reading to the end shows any body byte sent by mistake.
    const HeadOnly got = headOnly(peer.readToClose());
    EXPECT_FALSE(got.bodyFollowed) << c.request;
    EXPECT_TRUE(got.head.startsWith("HTTP/1.1 " + QByteArray::number(c.status))) << c.request << ": " << got.head.toStdString();
    EXPECT_EQ(server_test::headerValue(got.head, "Content-Length"), QByteArray::number(c.length)) << c.request;
    EXPECT_EQ(server_test::headerValue(got.head, "Content-Range"), "") << c.request;
  }
  // A HEAD keeps the connection in step for the GET after it.
  RawClient peer = client();
  // Sent together: a body sent after the HEAD would stand where the GET's answer has to begin.
  peer.send("HEAD /digits HTTP/1.1\r\nHost: x\r\n\r\nGET /digits HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const QByteArray both = peer.readToClose();
  const HeadOnly first = headOnly(both);
  // Starts right behind the first blank line, so the status line must be the very next bytes.
  const QByteArray second = both.mid(first.head.size());
  EXPECT_TRUE(second.startsWith("HTTP/1.1 200")) << both.toStdString();
  EXPECT_TRUE(second.endsWith(QByteArray("\r\n\r\n") + kDigits)) << both.toStdString();
}

TEST_F(HttpListenerTest, ANotModifiedAnswerNamesNoBodyLength) {
  ASSERT_TRUE(listener);
  RawClient peer = client();
  // Two answers without a body, then one with a body and a close that ends the reading.
  peer.send("GET /unchanged HTTP/1.1\r\nHost: x\r\n\r\nHEAD /unchanged HTTP/1.1\r\nHost: x\r\n\r\n"
            "GET /digits HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const QByteArray all = peer.readToClose();
  QList<QByteArray> heads;
  // Cuts the stream at its blank lines. This works because the 304 answers have no body: the next
  // head starts 4 bytes after the previous one's last field. If a blank line is missing the loop
  // ends early, and the count asserted below fails.
  for (qsizetype from = 0; heads.size() < 3;) {
    const qsizetype end = all.indexOf("\r\n\r\n", from);
    if (end < 0) break;
    heads.append(all.mid(from, end + 2 - from));
    from = end + 4;
  }
  ASSERT_EQ(heads.size(), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(heads[i].startsWith("HTTP/1.1 304")) << heads[i].toStdString();
    EXPECT_EQ(server_test::headerValue(heads[i], "Content-Length"), "") << heads[i].toStdString();
    EXPECT_EQ(server_test::headerValue(heads[i], "ETag"), "\"d1\"") << heads[i].toStdString();
  }
  // The connection stays in step: the answer after the two is whole.
  EXPECT_TRUE(heads[2].startsWith("HTTP/1.1 200")) << heads[2].toStdString();
  EXPECT_TRUE(all.endsWith(QByteArray("\r\n\r\n") + kDigits)) << all.toStdString();
}

TEST_F(HttpListenerTest, AbsoluteFormTargetsAreServedOnlyWhenTheyNameThisServer) {
  ASSERT_TRUE(listener);
  const QByteArray port = QByteArray::number(listener->port());
  // The next port up, or 1 when the listener has 65535, since 65536 is no port.
  const QByteArray otherPort = QByteArray::number(listener->port() == 65535 ? 1 : listener->port() + 1);
  // Scheme and address are compared by meaning: "HTTP" in capitals and [0:0::1] still name this
  // server, and a target without a path is served as "/". The port must be written out, because
  // without one the target means port 80. A host name is refused even if it would resolve to this
  // address.
  const struct {
    QByteArray target;
    int status;
    QByteArray body;
  } cases[] = {
      {"http://[::1]:" + port + "/a?x=1", 200, "GET /a x=1"},
      {"HTTP://[0:0::1]:" + port + "/b/../c", 200, "GET /c"},
      {"http://[::1]:" + port, 200, "GET /"},
      {"http://[::1]:" + port + "?x=2", 200, "GET / x=2"},
      {"http://[::2]:" + port + "/a", 400, ""},
      {"http://[::1]:" + otherPort + "/a", 400, ""},
      {"http://[::1]/a", 400, ""},
      {"http://localhost:" + port + "/a", 400, ""},
      {"http://u@[::1]:" + port + "/a", 400, ""},
      {"https://[::1]:" + port + "/a", 400, ""},
      {"http://[::1]:" + port + "/a%00", 400, ""},
      {"http:/[::1]:" + port + "/a", 400, ""},
  };
  for (const auto& c : cases) {
    RawClient peer = client();
    // The Host field names something else on purpose: for an absolute target, the target alone
    // decides.
    peer.send("GET " + c.target + " HTTP/1.1\r\nHost: elsewhere\r\n\r\n");
    const auto answer = peer.readAnswer();
    ASSERT_TRUE(answer) << c.target.toStdString();
    EXPECT_EQ(answer->status, c.status) << c.target.toStdString();
    EXPECT_EQ(answer->body, c.body) << c.target.toStdString();
  }
}

TEST_F(HttpListenerTest, MutatedRequestsGetWholeAnswersOrAClose) {
  ASSERT_TRUE(listener);
  // One plain request, one pipelined pair that mixes HTTP versions, and one with a body, so that
  // edits also fall on the boundary between two requests and on a length.
  const QByteArray seeds[] = {
      "GET /pick/12?t=abc HTTP/1.1\r\nHost: [::1]:9876\r\nAccept: */*\r\n\r\n",
      "GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.0\r\n\r\n",
      "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody",
  };
  const char alphabet[] = {'\0', '\r', '\n', ' ', ':', '/', '?', '%', '\x7f', '\xff', 'A', '0', '\t', ';', '.'};
  // A fixed seed, so each run repeats the same requests and the round number in a failure is
  // enough to find one again.
  std::mt19937 random(76);
  for (int round = 0; round < 300; ++round) {
    QByteArray request = seeds[random() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 6);
    // Edits can remove everything; the check keeps the modulo below from dividing by zero.
    for (int e = 0; e < edits && !request.isEmpty(); ++e) {
      const qsizetype at = static_cast<qsizetype>(random() % static_cast<unsigned>(request.size()));
      // Overwrites one byte, removes up to 8, inserts up to 40 copies of one byte, or doubles a
      // stretch of up to 30 bytes at its own place.
      switch (random() % 4) {
        case 0: request[at] = alphabet[random() % std::size(alphabet)]; break;
        case 1: request.remove(at, 1 + static_cast<qsizetype>(random() % 8)); break;
        case 2: request.insert(at, QByteArray(1 + static_cast<qsizetype>(random() % 40), alphabet[random() % std::size(alphabet)])); break;
        default: request.insert(at, request.mid(at, 1 + static_cast<qsizetype>(random() % 30))); break;
      }
    }
    RawClient peer = client();
    ASSERT_TRUE(peer.connected()) << round;
    peer.send(request);
    // Tells the server that nothing more will come. A head cut short by the edits would otherwise
    // wait for a deadline on a clock this test never moves.
    peer.finishSending();
    while (peer.readAnswer()) {
    }
    // The loop has taken the whole answers, so bytes left here belong to one that was cut off.
    EXPECT_TRUE(peer.readToClose().isEmpty()) << "a partial answer in round " << round << ": " << request.toStdString();
    EXPECT_FALSE(peer.timedOut()) << round;
  }
}

}  // namespace
