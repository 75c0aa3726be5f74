// The real network client against the local stand-in of the cloud service: statuses, dropped, refused,
// insecure and unanswered connections, what goes over the wire, and the sign-in codes.
#include <QJsonArray>
#include <QNetworkProxy>
#include <QTcpServer>

#include "cloud_stand_in.h"
#include "cloud_test_fixture.h"
#include "service/api/base_service.h"
#include "utils/vexilo_http_overrides.h"

namespace cloud_test {
namespace {

QJsonObject answer(int status, const QJsonObject& json = {}) {
  QJsonObject object{{"status", status}};
  if (!json.isEmpty()) object.insert("json", json);
  return object;
}

class StandInClientTest : public CloudTest {
 protected:
  CloudStandIn& standIn() { return CloudStandIn::shared(); }
  // The context comes first: making it resets the stand-in.
  CloudServiceContext _context = standInContext();
};

TEST_F(StandInClientTest, HttpStatusesGiveTheirTextsAndOnlyConnectionFailuresAreRetried) {
  // Of the statuses listed, 408, 504 and 599 lead to a second request, while 502 and 503 do not.
  // After a retry the second answer decides: 504 then 500 ends with "9999" and the text for 500,
  // and 599 then 200 ends as a success. Two time-outs in a row give "-1".
  const struct {
    const char* name;
    QJsonArray answers;
    QString code;
    QString message;
    int requests;
  } cases[] = {
      {"201", {answer(201)}, "9999", QStringLiteral("操作失败\n请稍后重试"), 1},
      {"304", {answer(304)}, "9999", QStringLiteral("操作失败\n请稍后重试"), 1},
      {"404", {answer(404)}, "9999", QStringLiteral("请求未成功\n请重试，若仍失败请联系客服"), 1},
      {"502", {answer(502)}, "9999", QStringLiteral("服务暂时异常\n请稍后再试"), 1},
      {"503", {answer(503)}, "9999", QStringLiteral("服务正在维护\n请稍后再试"), 1},
      {"408 twice", {answer(408), answer(408)}, "-1", QStringLiteral("连接服务器超时\n请检查网络是否稳定，或切换网络后重试"), 2},
      {"504 then 500", {answer(504), answer(500)}, "9999", QStringLiteral("服务器繁忙\n请稍后再试"), 2},
      {"599 then success", {answer(599), answer(200, QJsonObject{{"code", "0000"}, {"message", "第二次"}})}, "0000",
       QStringLiteral("第二次"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the log and any script left from the previous case before the new one is set. Without
    // it the request counts would add up across the cases.
    standIn().reset();
    standIn().script("/probe", c.answers);
    BaseService service(_context);
    const QJsonObject result = runUntilDone(service.getData(QStringLiteral("/probe")));
    EXPECT_EQ(result.value("code").toString(), c.code);
    EXPECT_EQ(result.value("message").toString(), c.message);
    EXPECT_EQ(standIn().requestsTo("/probe").size(), c.requests);
  }
}

TEST_F(StandInClientTest, AConnectionClosedWithoutAnswerIsRetriedOnceAndTheRetrysAnswerCounts) {
  // The first answer closes the connection and the second succeeds. The request is a POST, so the
  // retry is not limited to reads.
  standIn().script("/probe", {QJsonObject{{"drop", true}}, answer(200, QJsonObject{{"code", "0000"}, {"message", "ok"}})});
  BaseService service(_context);
  const QJsonObject result = runUntilDone(service.postData(QStringLiteral("/probe"), CloudParams{{QStringLiteral("a"), 1}}));
  EXPECT_EQ(result.value("code").toString(), "0000");
  EXPECT_EQ(result.value("message").toString(), "ok");
}

TEST_F(StandInClientTest, ARefusedConnectionFailsAfterItsRetryWithTheRefusedText) {
  // A port that was just free and has no listener.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  // The port has to be read while the server listens, since serverPort() gives 0 after close().
  // listen() without a port lets the system choose a free one.
  const quint16 port = probe.serverPort();
  probe.close();
  CloudServiceContext refused = _context;
  refused.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
  BaseService service(refused);
  const QJsonObject result = runUntilDone(service.getData(QStringLiteral("/probe")));
  EXPECT_EQ(result.value("code").toString(), "-1");
  EXPECT_EQ(result.value("message").toString(), QStringLiteral("服务器暂时无响应\n请稍后再试"));
}

TEST_F(StandInClientTest, AServerThatCannotSpeakTlsGivesTheSecureConnectionText) {
  CloudServiceContext tls = _context;
  tls.baseUrl = QString(standIn().baseUrl()).replace(QLatin1String("http://"), QLatin1String("https://"));
  BaseService service(tls);
  const QJsonObject result = runUntilDone(service.getData(QStringLiteral("/probe")));
  EXPECT_EQ(result.value("code").toString(), "-1");
  EXPECT_EQ(result.value("message").toString(),
            QStringLiteral("无法与服务器建立安全连接\n请检查电脑日期时间是否正确，关闭 VPN/系统代理，并在杀毒软件中允许本软件联网"));
}

TEST_F(StandInClientTest, AnUnansweredRequestTimesOutAfterSixtySecondsOnTheClockTwice) {
  standIn().script("/probe", {QJsonObject{{"hang", true}}, QJsonObject{{"hang", true}}});
  BaseService service(_context);
  auto outcome = std::make_shared<test_support::TaskOutcome<QJsonObject>>();
  // watchTask returns at once, which the test needs: the time-out follows the manual clock, and
  // runUntilDone would wait for an answer while nobody moved it.
  test_support::watchTask(service.getData(QStringLiteral("/probe")), outcome);
  // Wait (by the event loop, not by time) until each attempt has reached the stand-in, then let the
  // clock pass its time-out.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    while (standIn().requestsTo("/probe").size() < attempt) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One millisecond short of the limit the call must still be open; the next one completes
    // 60,000. In the first pass this makes the client send its second attempt, which the loop
    // above waits for, and in the second pass it ends the call.
    _clock->advanceBy(59'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done());
    _clock->advanceBy(1);
  }
  while (!outcome->done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(outcome->value);
  EXPECT_EQ(outcome->value->value("code").toString(), "-1");
  EXPECT_EQ(outcome->value->value("message").toString(), QStringLiteral("连接服务器超时\n请检查网络是否稳定，或切换网络后重试"));
  EXPECT_EQ(standIn().requestsTo("/probe").size(), 2);
}

TEST_F(StandInClientTest, SendsHeadersQueryAndBodiesAsTheServiceReadsThem) {
  _session->identity = {QStringLiteral("10002"), QStringLiteral("12"), QStringLiteral("tok")};
  BaseService service(_context);
  // The value holds a plus, a space, an ampersand and an equals sign, so it only comes back whole
  // if the client escapes them in the query. The integer port arrives as the text "9876".
  runUntilDone(service.getData(QStringLiteral("/probe"), CloudParams{{QStringLiteral("q"), QStringLiteral("a+b &c=中")},
                                                                    {QStringLiteral("port"), 9876}}));
  runUntilDone(service.postData(QStringLiteral("/probe"), CloudParams{{QStringLiteral("mobileNum"), QStringLiteral("1+1")}}));
  runUntilDone(service.postJson(QStringLiteral("/probe"), QJsonObject{{"url", "http://x/?a=1"}}));

  const QJsonArray requests = standIn().requestsTo("/probe");
  ASSERT_EQ(requests.size(), 3);
  const QJsonObject get = requests[0].toObject();
  EXPECT_EQ(get["query"].toObject(), (QJsonObject{{"q", QStringLiteral("a+b &c=中")}, {"port", "9876"}}));
  const QJsonObject headers = get["headers"].toObject();
  EXPECT_EQ(headers["version"].toString(), kBuildNumber);
  EXPECT_EQ(headers["platform"].toString(), "linux");
  EXPECT_EQ(headers["gid"].toString(), "10002");
  EXPECT_EQ(headers["sid"].toString(), "12");
  EXPECT_EQ(headers["sessiontoken"].toString(), "tok");
  // In a form body a bare plus is read as a space, so it has to go out as %2B.
  EXPECT_EQ(requests[1].toObject()["body"].toString(), "mobileNum=1%2B1");
  EXPECT_EQ(requests[1].toObject()["contentType"].toString(), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[2].toObject()["contentType"].toString(), "application/json; charset=utf-8");
  EXPECT_EQ(requests[2].toObject()["body"].toString(), R"({"url":"http://x/?a=1"})");
}

TEST_F(StandInClientTest, NotSignedInSignsOutAndNoPermissionOnlyOnAGet) {
  const QJsonObject notSignedIn{{"code", "0001"}, {"message", "登录已失效"}};
  const QJsonObject noPermission{{"code", "9992"}, {"message", "无权限"}};
  // The answers are used in order: a GET that is not signed in, then no permission on a POST and
  // on a GET. The count goes 1, 1, 2, because the POST only hands its envelope back.
  standIn().script("/probe", {answer(200, notSignedIn), answer(200, noPermission), answer(200, noPermission)});
  BaseService service(_context);
  EXPECT_EQ(runUntilDone(service.getData(QStringLiteral("/probe"))), notSignedIn);
  EXPECT_EQ(_session->logoutCount, 1);
  EXPECT_EQ(runUntilDone(service.postData(QStringLiteral("/probe"))), noPermission);
  EXPECT_EQ(_session->logoutCount, 1);
  EXPECT_EQ(runUntilDone(service.getData(QStringLiteral("/probe"))), noPermission);
  EXPECT_EQ(_session->logoutCount, 2);
  EXPECT_EQ(_session->tipsCount, 0);
  // The sign-out happens with the answer, but the tip waits for 300 ms on the clock, so tipsCount
  // stays 0 until the test advances it.
  _clock->advanceBy(300);
  EXPECT_EQ(_session->tipsCount, 1);
}

TEST_F(StandInClientTest, ConnectionsGoDirectWhateverProxyTheProcessWasGiven) {
  // Finds a port with no listener and names it as the proxy of the whole process. A request that
  // used this proxy could not succeed, so the "0000" below shows a direct connection.
  QTcpServer deadProxy;
  ASSERT_TRUE(deadProxy.listen(QHostAddress::LocalHost));
  const quint16 port = deadProxy.serverPort();
  deadProxy.close();
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));

  // The client's own HTTP client ignores it.
  BaseService service(_context);
  EXPECT_EQ(runUntilDone(service.getData(QStringLiteral("/system/config/list"))).value("code").toString(), "0000");

  // Installing the overrides makes "DIRECT" the answer for every client of the process.
  VexiloHttpOverrides::install();
  // install() has replaced the dead proxy set above, so code that uses the application proxy now
  // connects directly too.
  EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
  EXPECT_EQ(VexiloHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
}

TEST_F(StandInClientTest, AnUnknownPathIsA404FromTheStandIn) {
  BaseService service(_context);
  const QJsonObject result = runUntilDone(service.getData(QStringLiteral("/no/such/endpoint")));
  EXPECT_EQ(result.value("code").toString(), "9999");
  EXPECT_EQ(result.value("message").toString(), QStringLiteral("请求未成功\n请重试，若仍失败请联系客服"));
}

}  // namespace
}  // namespace cloud_test
