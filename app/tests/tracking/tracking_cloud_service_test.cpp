// Telemetry's requests through the cloud client, against a scripted HTTP transport.
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <deque>

#include "run_until_done.h"
#include "service/api/cloud_session.h"
#include "service/tracking/tracking_cloud_service.h"
#include "service/tracking/tracking_local_account.h"
#include "support/manual_clock.h"
#include "tracking_fixture.h"

namespace {

using test_support::runUntilDone;

// Hands out the queued answers in order and records what was asked. A test must queue one answer
// for each request it causes, because front() requires a deque that is not empty.
class ScriptedTransport final : public CloudHttpTransport {
 public:
  QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) override {
    requests.push_back(request);
    CloudHttpAnswer answer = answers.front();
    answers.pop_front();
    co_return answer;
  }
  std::deque<CloudHttpAnswer> answers;
  std::vector<CloudHttpRequest> requests;
};

class TrackingCloudServiceTest : public testing::Test {
 protected:
  // The service receives a function that builds its context, with the transport and clock shared
  // so that the test can still inspect them. The lambda captures the fixture, so the service must
  // not outlive it. The base address is never contacted, as the scripted transport does the
  // answering.
  TrackingCloudService makeService() {
    return TrackingCloudService([this] {
      return CloudServiceContext{QStringLiteral("http://[::1]:9"), _transport, _clock, std::make_shared<AnonymousCloudSession>()};
    });
  }
  // The body is passed on byte for byte, which lets a test fix the key order and the spelling of
  // numbers such as 50.0.
  void answer(std::optional<int> status, const char* body) { _transport->answers.push_back({status, {}, {}, QByteArray(body)}); }

  // Declared first, so it is set up before the other members and torn down after them.
  tracking_test::AppStorageScope _storage;
  std::shared_ptr<ScriptedTransport> _transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
};

TEST_F(TrackingCloudServiceTest, ConfigurationKeepsTheServicesRuleOrderAndNumberTypes) {
  answer(200, R"({"code":"0000","data":{"sampling_rules":{"pick_*":0,"*":1},"batch_size":50.0,"flush_interval_sec":12}})");
  TrackingCloudService service = makeService();
  const TrackingJson envelope = runUntilDone(service.fetchConfig(QStringLiteral("2.4.0"), QStringLiteral("linux")));

  ASSERT_EQ(_transport->requests.size(), 1u);
  const CloudHttpRequest& request = _transport->requests[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url.path(), QStringLiteral("/logs/config"));
  const QUrlQuery query(request.url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("app_version")), QStringLiteral("2.4.0"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("linux"));

  const TrackingJson& rules = envelope.at("data").at("sampling_rules");
  EXPECT_EQ(rules.begin().key(), "pick_*");  // a sorted object would put "*" first
  // SamplingConfig applies integers and passes over a value such as 50.5, so parsing must keep the
  // two kinds apart and not turn 50.0 into 50.
  EXPECT_TRUE(envelope.at("data").at("batch_size").is_number_float());
  EXPECT_TRUE(envelope.at("data").at("flush_interval_sec").is_number_integer());
}

TEST_F(TrackingCloudServiceTest, LocalFailuresComeBackAsTheClientsEnvelope) {
  // The body claims success with "0000", yet the envelope below must carry "9999": the HTTP status
  // outranks the body.
  answer(503, R"({"code":"0000"})");
  TrackingCloudService service = makeService();
  const TrackingJson envelope = runUntilDone(service.fetchConfig({}, {}));
  EXPECT_EQ(envelope.at("code"), "9999");
  EXPECT_EQ(envelope.at("message"), "服务正在维护\n请稍后再试");
}

TEST_F(TrackingCloudServiceTest, BatchIsPostedAsGivenAndAnsweredWithTheEnvelope) {
  answer(200, R"({"code":0,"message":"ok"})");
  TrackingCloudService service = makeService();
  // "z" stands before "a" on purpose. Parsing and writing the body again with sorted keys would
  // change the bytes and fail the comparison below.
  const QByteArray body = R"({"events":[{"z":1,"a":2}]})";
  const TrackingJson envelope = runUntilDone(service.postBatch(body));
  ASSERT_EQ(_transport->requests.size(), 1u);
  EXPECT_EQ(_transport->requests[0].method, "POST");
  EXPECT_EQ(_transport->requests[0].url.path(), QStringLiteral("/logs/batch"));
  EXPECT_EQ(_transport->requests[0].body, body);
  // The code arrives as the integer 0 and must stay one, not become text.
  EXPECT_EQ(envelope.at("code"), 0);
}

TEST(TrackingLocalAccountTest, MapsTheStoredAccount) {
  // Without a stored account there is nothing to map, and the result is empty too.
  EXPECT_FALSE(trackingAccountOf(std::nullopt));
  Photog account;
  account.id = 42;
  const auto plain = trackingAccountOf(account);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->photogId, 42);
  EXPECT_FALSE(plain->staffId);
  // Qt treats a null and an empty QString as equal, so this holds for either form of a missing
  // token.
  EXPECT_EQ(plain->sessionToken, QString());

  account.sessionToken = QStringLiteral("tok");
  // The staff member is optional on the account, and staffId is filled once one is attached.
  account.staff = Staff{};
  account.staff->id = 7;
  const auto staff = trackingAccountOf(account);
  EXPECT_EQ(staff->staffId, 7);
  EXPECT_EQ(staff->sessionToken, QStringLiteral("tok"));
}

}  // namespace
