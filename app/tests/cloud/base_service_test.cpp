// The cloud client's rules on a raw transport: headers, request shapes, result codes, the single retry,
// and the sign-out reactions.
#include <QJsonDocument>
#include <QUrlQuery>

#include "cloud_test_fixture.h"
#include "data/app_storage.h"
#include "entity/version.h"
#include "service/api/base_service.h"
#include "service/api/result.h"

namespace cloud_test {
namespace {

enum class Verb { Get, PostForm, PostJson };

const char* verbName(Verb verb) {
  switch (verb) {
    case Verb::Get: return "GET";
    case Verb::PostForm: return "POST form";
    case Verb::PostJson: return "POST JSON";
  }
  return "";
}

// Finds the first header with exactly this name. The "<missing>" result keeps a header that was
// not sent apart from one sent with an empty value, a difference the header test depends on.
QByteArray header(const CloudHttpRequest& request, const QByteArray& name) {
  for (const auto& [key, value] : request.headers)
    if (key == name) return value;
  return "<missing>";
}

class BaseServiceTest : public CloudTest {
 protected:
  // Builds a new service for each call, so whatever lasts between calls lives in the fixture's
  // transport, clock and session. The answers must be queued beforehand, since the call runs until
  // the service is done.
  QJsonObject call(Verb verb) {
    BaseService service(rawContext());
    switch (verb) {
      case Verb::Get: return runUntilDone(service.getData(QStringLiteral("/probe"), CloudParams{{QStringLiteral("q"), 1}}));
      case Verb::PostForm:
        return runUntilDone(service.postData(QStringLiteral("/probe"), CloudParams{{QStringLiteral("f"), QStringLiteral("v")}}));
      case Verb::PostJson: return runUntilDone(service.postJson(QStringLiteral("/probe"), QByteArray(R"({"b":1})")));
    }
    // Reached only by a value outside the enum; it gives every path a return value.
    return {};
  }
};

// An identity part that is missing still yields its header with an empty value. In the second row
// the null sid is sent as "", so the count stays at five.
TEST_F(BaseServiceTest, SendsTheFiveHeadersWithEmptyTextsForWhatIsMissing) {
  const struct {
    CloudIdentity identity;
    QByteArray gid, sid, token;
  } cases[] = {
      {{}, "", "", ""},
      {{QStringLiteral("7"), QString(), QStringLiteral("tok")}, "7", "", "tok"},
      {{QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("tok")}, "7", "12", "tok"},
  };
  for (const auto& c : cases) {
    _raw->requests.clear();
    _session->identity = c.identity;
    _raw->enqueueEnvelope(envelope(QStringLiteral("0000"), QStringLiteral("ok")));
    call(Verb::Get);
    ASSERT_EQ(_raw->requests.size(), 1u);
    const CloudHttpRequest& request = _raw->requests.front();
    EXPECT_EQ(request.headers.size(), 5);
    // The fixture's constructor writes this build number into the app storage.
    EXPECT_EQ(header(request, "version"), kBuildNumber);
    EXPECT_EQ(header(request, "platform"), "linux");
    EXPECT_EQ(header(request, "gid"), c.gid);
    EXPECT_EQ(header(request, "sid"), c.sid);
    EXPECT_EQ(header(request, "sessiontoken"), c.token);
  }
}

// The first answer has no status and so counts as a connection failure, which causes a second
// attempt. Reading the identity once per attempt lets a token that changed in between reach the
// retry.
TEST_F(BaseServiceTest, ReadsTheIdentityAfreshForEveryAttempt) {
  _raw->enqueueNoStatus(QStringLiteral("connection reset"));
  _raw->enqueueEnvelope(envelope(QStringLiteral("0000"), QStringLiteral("ok")));
  call(Verb::Get);
  EXPECT_EQ(_session->identityReads, 2);
}

TEST_F(BaseServiceTest, ShapesEachKindOfRequest) {
  BaseService service(rawContext());
  // One answer for each of the four calls below.
  for (int i = 0; i < 4; ++i) _raw->enqueueEnvelope(envelope(QStringLiteral("0000"), QStringLiteral("ok")));

  runUntilDone(service.getData(QStringLiteral("/q"), CloudParams{{QStringLiteral("b"), QStringLiteral("a+b &c=中")},
                                                                {QStringLiteral("a"), 9876},
                                                                {QStringLiteral("t"), true}}));
  runUntilDone(service.getData(QStringLiteral("/q")));
  runUntilDone(service.postData(QStringLiteral("/f"), CloudParams{{QStringLiteral("mobileNum"), QStringLiteral("13800000001")},
                                                                 {QStringLiteral("code"), QStringLiteral("1 2+3")}}));
  runUntilDone(service.postJson(QStringLiteral("/j"), QByteArray(R"({"z":1,"a":2})")));

  ASSERT_EQ(_raw->requests.size(), 4u);
  const CloudHttpRequest& get = _raw->requests[0];
  EXPECT_EQ(get.method, "GET");
  // Parameters keep the caller's order, b before a. In the value, "+" becomes %2B, the space %20,
  // "&" %26, "=" %3D, and 中 its three UTF-8 bytes. A bare "&" would split the value, and a bare
  // "+" can be decoded as a space.
  EXPECT_EQ(get.url.toString(QUrl::FullyEncoded), "https://cloud.test/q?b=a%2Bb%20%26c%3D%E4%B8%AD&a=9876&t=true");
  EXPECT_TRUE(get.contentType.isEmpty());
  // Without parameters the URL gets no trailing "?".
  EXPECT_EQ(_raw->requests[1].url.toString(QUrl::FullyEncoded), "https://cloud.test/q");
  const CloudHttpRequest& form = _raw->requests[2];
  EXPECT_EQ(form.method, "POST");
  EXPECT_EQ(form.contentType, "application/x-www-form-urlencoded");
  // The form body is encoded like the query: the space in "1 2+3" turns into %20, not into "+".
  EXPECT_EQ(form.body, "mobileNum=13800000001&code=1%202%2B3");
  const CloudHttpRequest& json = _raw->requests[3];
  EXPECT_EQ(json.contentType, "application/json; charset=utf-8");
  EXPECT_EQ(json.body, R"({"z":1,"a":2})");  // the caller's key order
  for (const CloudHttpRequest& request : _raw->requests) EXPECT_EQ(request.timeoutMs, 60'000);
}

struct RetryCase {
  const char* name;
  // Handed out in order, one per attempt.
  std::vector<CloudHttpAnswer> answers;
  QString code;
  QString message;
  // The attempts expected: 1 when the first answer is final, 2 when it was a connection failure.
  std::size_t requests;
};

CloudHttpAnswer status(int value) { return {value, QString(), std::nullopt, {}}; }
// An answer without a status stands for a request that got no HTTP response; only the description
// tells why.
CloudHttpAnswer failed(const char* description) { return {std::nullopt, QString::fromUtf8(description), std::nullopt, {}}; }
// The message "retried" shows in the result that the second answer is the one that came through.
CloudHttpAnswer success() { return {200, QString(), std::nullopt, R"({"code":"0000","message":"retried","data":1})"}; }

// Code "-1" means the connection still failed on the second attempt, "9999" that an HTTP status
// ended the call. The last answer decides: with 504 then 500, the 504 causes the retry, and the
// 500 then gives "9999" with the busy text after two requests.
TEST_F(BaseServiceTest, TurnsFailuresIntoLocalCodesAfterAtMostOneRetryOfAConnectionFailure) {
  const QString busy = QStringLiteral("服务器繁忙\n请稍后再试");
  const RetryCase cases[] = {
      {"201", {status(201)}, "9999", QStringLiteral("操作失败\n请稍后重试"), 1},
      {"304", {status(304)}, "9999", QStringLiteral("操作失败\n请稍后重试"), 1},
      {"404", {status(404)}, "9999", QStringLiteral("请求未成功\n请重试，若仍失败请联系客服"), 1},
      {"503", {status(503)}, "9999", QStringLiteral("服务正在维护\n请稍后再试"), 1},
      {"408 twice", {status(408), status(408)}, "-1", QStringLiteral("连接服务器超时\n请检查网络是否稳定，或切换网络后重试"), 2},
      {"504 then 500", {status(504), status(500)}, "9999", busy, 2},
      {"no status then 200", {failed("reset"), success()}, "0000", QStringLiteral("retried"), 2},
      {"599 then 200", {status(599), success()}, "0000", QStringLiteral("retried"), 2},
      {"refused twice", {failed("Connection REFUSED"), failed("connection refused")}, "-1", QStringLiteral("服务器暂时无响应\n请稍后再试"), 2},
      {"handshake twice", {failed("x"), failed("TLS HandShake failed")}, "-1",
       QStringLiteral("无法与服务器建立安全连接\n请检查电脑日期时间是否正确，关闭 VPN/系统代理，并在杀毒软件中允许本软件联网"), 2},
      {"proxy and reset", {failed("a"), failed("proxy: connection reset")}, "-1", QStringLiteral("网络连接意外中断\n请重新操作一次"), 2},
  };
  // Both kinds of POST are repeated like the GET, so after a time-out the service may receive the
  // same post twice.
  for (Verb verb : {Verb::Get, Verb::PostForm, Verb::PostJson}) {
    for (const RetryCase& c : cases) {
      SCOPED_TRACE(std::string(verbName(verb)) + " " + c.name);
      _raw->requests.clear();
      for (const CloudHttpAnswer& answer : c.answers) _raw->enqueue(answer);
      const QJsonObject result = call(verb);
      EXPECT_EQ(result.value("code").toString(), c.code);
      EXPECT_EQ(result.value("message").toString(), c.message);
      // Has to be an ASSERT, because front() and back() need at least one request. In the rows
      // with a single request both are the same object, so the comparisons below matter only after
      // a retry.
      ASSERT_EQ(_raw->requests.size(), c.requests);
      // The retry repeats the request as it was.
      const CloudHttpRequest& first = _raw->requests.front();
      const CloudHttpRequest& last = _raw->requests.back();
      EXPECT_EQ(last.method, first.method);
      EXPECT_EQ(last.url, first.url);
      EXPECT_EQ(last.body, first.body);
      // A locally made envelope holds a code and a message but no "data" member. The "0000" rows
      // return the service's own envelope, which does have one.
      if (c.code != QLatin1String("0000")) {
        EXPECT_EQ(result.keys(), (QStringList{"code", "message"}));
      }
    }
  }
  // The counter runs across all verbs and rows, so this one check shows that no local failure
  // signs the user out.
  EXPECT_EQ(_session->logoutCount, 0);
}

// The unknown code, the array as data and the extra member would each be lost or altered if the
// envelope were rebuilt from known fields.
TEST_F(BaseServiceTest, ReturnsTheServicesEnvelopeUnchangedWhateverItsCode) {
  const QJsonObject sent{{"code", "7777"}, {"message", "额度不足"}, {"data", QJsonArray{1, 2}}, {"extra", true}};
  _raw->enqueueEnvelope(sent);
  EXPECT_EQ(call(Verb::PostForm), sent);
}

TEST_F(BaseServiceTest, ReportsA200WhoseBodyIsNoObjectAsAnHttpFailureWithoutRetry) {
  // Text that is no JSON, JSON that is no object, and an empty body. In each case the service did
  // answer, so the code is "9999" and not the "-1" of a connection failure.
  for (const QByteArray& body : {QByteArray("<html>"), QByteArray("[1,2]"), QByteArray()}) {
    _raw->requests.clear();
    _raw->enqueueStatus(200, body);
    const QJsonObject result = call(Verb::Get);
    EXPECT_EQ(result.value("code").toString(), "9999") << body.toStdString();
    EXPECT_EQ(result.value("message").toString(), QStringLiteral("服务返回的数据无法识别\n请稍后重试"));
    EXPECT_EQ(_raw->requests.size(), 1u);
  }
}

// Code "0001" signs out whatever the verb, but "9992" does so only for a GET, where it also shows
// the tip. The same "9992" on a POST is left to the caller. In every row the caller still receives
// the envelope as sent.
TEST_F(BaseServiceTest, SignInCodesStartASignOutAndAGetWithoutPermissionShowsTheTipLater) {
  const struct {
    Verb verb;
    const char* code;
    int logouts;
    int tips;
  } cases[] = {
      {Verb::Get, "0001", 1, 0},      {Verb::PostForm, "0001", 1, 0}, {Verb::PostJson, "0001", 1, 0},
      {Verb::Get, "9992", 1, 1},      {Verb::PostForm, "9992", 0, 0}, {Verb::PostJson, "9992", 0, 0},
      {Verb::Get, "0000", 0, 0},      {Verb::Get, "9999", 0, 0},
  };
  // The session is overwritten in place, so the counters start at zero for each row while the
  // pointer handed out in the context stays the same.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(verbName(c.verb)) + " " + c.code);
    *_session = RecordingCloudSession{};
    const QJsonObject sent = envelope(QString::fromLatin1(c.code), QStringLiteral("权限"));
    _raw->enqueueEnvelope(sent);
    EXPECT_EQ(call(c.verb), sent);
    EXPECT_EQ(_session->logoutCount, c.logouts);
    // Pins the delay to 300 ms on the test's own clock: no tip after 299, and the expected number
    // one millisecond later.
    _clock->advanceBy(299);
    EXPECT_EQ(_session->tipsCount, 0);
    _clock->advanceBy(1);
    EXPECT_EQ(_session->tipsCount, c.tips);
    // A timer left over here could show its tip during the next row.
    EXPECT_EQ(_clock->pendingTimers(), 0u);
  }
}

TEST_F(BaseServiceTest, FailsWithTheStoresErrorBeforeTheStoreIsOpen) {
  // Undoes what the fixture's constructor set up. The destructor releases the store once more
  // after this, so releasing has to work when the store is already closed.
  runUntilDone(releaseAppStorageForReset());
  BaseService service(rawContext());
  EXPECT_THROW(runUntilDone(service.getData(QStringLiteral("/probe"))), AppStorageStateError);
  // The error comes before anything is sent, so no request leaves with incomplete headers.
  EXPECT_TRUE(_raw->requests.empty());
}

TEST(CloudResult, ReadsCodeMessageAndPayload) {
  // Turns null into 0, so the nullopt in the last two rows shows that absent and null data are not
  // read through it.
  const auto readInt = [](const QJsonValue& value) { return value.toInt(); };
  const struct {
    QJsonObject envelope;
    QString message;
    std::optional<int> data;
  } cases[] = {
      {{{"code", "0000"}, {"message", "好"}, {"data", 5}}, QStringLiteral("好"), 5},
      {{{"code", "0000"}}, QStringLiteral("未知错误"), std::nullopt},
      {{{"code", "0000"}, {"message", QJsonValue::Null}, {"data", QJsonValue::Null}}, QStringLiteral("未知错误"), std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<int> result = Result<int>::fromJson(c.envelope, readInt);
    EXPECT_EQ(result.code, "0000");
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.data, c.data);
  }
}

// A numeric code is refused and not turned into text. In the second case the envelope is fine but
// its data lacks most of a Version's members, and the reader's own error reaches the caller.
TEST(CloudResult, FailsOnANumericCodeAndPassesOnAReadersFailure) {
  EXPECT_THROW(Result<Version>::fromJson(QJsonObject{{"code", 0}}, &Version::fromJson), JsonRecordError);
  EXPECT_THROW(Result<Version>::fromJson(QJsonObject{{"code", "0000"}, {"data", QJsonObject{{"id", 1}}}}, &Version::fromJson),
               JsonRecordError);
  // Without data there is nothing for the Version reader to refuse, so an error envelope can be
  // read with the same call as a successful one.
  EXPECT_NO_THROW(Result<Version>::fromJson(QJsonObject{{"code", "0001"}}, &Version::fromJson));
}

}  // namespace
}  // namespace cloud_test
