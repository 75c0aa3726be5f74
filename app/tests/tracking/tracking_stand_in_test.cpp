// Telemetry end to end through the real cloud client and HTTP stack, against the local stand-in of the
// cloud service (tools/cloud_stand_in.py).
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "cloud_stand_in.h"
#include "run_until_done.h"
#include "service/api/cloud_session.h"
#include "service/api/qt_cloud_http_transport.h"
#include "service/tracking/tracking_cloud_service.h"
#include "service/tracking/tracking_service.h"
#include "tracking_fixture.h"

namespace tracking_test {
namespace {

using test_support::runUntilDone;

class TrackingStandInTest : public TrackingFixture {
 protected:
  void SetUp() override {
    TrackingFixture::SetUp();
    _standIn.reset();
    _store->writeInMemory(QStringLiteral("versionName"), QStringLiteral("2.4.0"));
    _store->writeInMemory(QStringLiteral("platform"), QStringLiteral("linux"));
  }
  void TearDown() override {
    // Pending steps still use the fixture's stores and the cloud client, so they have to end
    // before the service goes away.
    if (_service) runUntilDone(_service->settleStoreSteps());
    _service.reset();
  }

  TrackingService& startService() {
    auto cloud = std::make_shared<TrackingCloudService>([this] {
      return CloudServiceContext{_standIn.baseUrl(), std::make_shared<QtCloudHttpTransport>(_clock), _clock,
                                 std::make_shared<AnonymousCloudSession>()};
    });
    // The last two entries, the GPU drain and the random source, stay empty. The rules scripted in
    // these tests use probabilities 0 and 1, which need no draw.
    _service = std::make_unique<TrackingService>(TrackingServiceDeps{
        _clock, _database.get(), [this]() -> AppKeyValueStore& { return *_store; },
        {QStringLiteral("host"), QStringLiteral("os"), QStringLiteral("zh_CN")}, accountSource(), cloud, {}, {}});
    runUntilDone(_service->init());
    return *_service;
  }
  // The events of every batch the stand-in received, as (event name, session token) per batch.
  std::vector<std::vector<std::pair<QString, QString>>> receivedBatches() {
    std::vector<std::vector<std::pair<QString, QString>>> batches;
    for (const QJsonValue& request : _standIn.requestsTo(QStringLiteral("/logs/batch"))) {
      auto& batch = batches.emplace_back();
      const QJsonObject body = QJsonDocument::fromJson(request[QLatin1String("body")].toString().toUtf8()).object();
      // A missing session_token reads as an empty string, which is why events sent without a
      // signed-in account are compared with "".
      for (const QJsonValue& event : body[QLatin1String("events")].toArray())
        batch.emplace_back(event[QLatin1String("event_name")].toString(), event[QLatin1String("session_token")].toString());
    }
    return batches;
  }
  void track(std::initializer_list<const char*> names) {
    for (const char* name : names) _service->track(QString::fromLatin1(name), QStringLiteral("test"));
  }
  // Advancing the clock may start an attempt, but its HTTP exchange takes real time, so the
  // attempt is awaited before the test looks at the results.
  void advanceAndSettle(qint64 ms) {
    _clock->advanceBy(ms);
    runUntilDone(_service->worker().attemptSettled());
  }

  // Declared ahead of _service, so the settings behind the client's headers are open before the
  // service exists and outlast it.
  AppStorageScope _storage;  // the cloud client's headers
  CloudStandIn& _standIn = CloudStandIn::shared();
  std::unique_ptr<TrackingService> _service;
};

using Batch = std::vector<std::pair<QString, QString>>;
std::pair<QString, QString> sent(const char* name, const char* token) { return {QString::fromLatin1(name), QString::fromLatin1(token)}; }

TEST_F(TrackingStandInTest, EventsReachTheServiceInOrderWithTheTokenOfTheUpload) {
  setSignedIn(TrackingAccount{5, std::nullopt, QStringLiteral("tok-5")});
  TrackingService& service = startService();
  track({"a_enter", "b_enter", "c_task_finish"});
  runUntilDone(service.flush());

  EXPECT_EQ(receivedBatches(), (std::vector<Batch>{{sent("a_enter", "tok-5"), sent("b_enter", "tok-5"), sent("c_task_finish", "tok-5")}}));
  EXPECT_TRUE(queuedRows().empty());
  const QJsonArray configRequests = _standIn.requestsTo(QStringLiteral("/logs/config"));
  ASSERT_EQ(configRequests.size(), 1);
  const QJsonValue query = configRequests[0][QLatin1String("query")];
  EXPECT_EQ(QJsonDocument(query.toObject()).toJson(QJsonDocument::Compact).contains("2.4.0"), true);
}

TEST_F(TrackingStandInTest, RejectedBatchesCountRetriesAndBackOffUntilAccepted) {
  // Two refusals of different kinds: an HTTP error, then a 200 whose envelope carries a failing
  // code. Both must count as failed attempts. The third request finds no scripted answer left and
  // is accepted.
  _standIn.script(QStringLiteral("/logs/batch"),
                  QJsonArray{QJsonObject{{QStringLiteral("status"), 503}},
                             QJsonObject{{QStringLiteral("status"), 200},
                                         {QStringLiteral("json"), QJsonObject{{QStringLiteral("code"), QStringLiteral("9999")},
                                                                             {QStringLiteral("message"), QStringLiteral("busy")}}}}});
  TrackingService& service = startService();
  track({"a_enter", "b_enter"});
  runUntilDone(service.flush());  // the 503 ends the flush
  // The refused rows stay in the queue with their retry count raised by one.
  ASSERT_EQ(queuedRows().size(), 2u);
  EXPECT_EQ(queuedRows().at(0).retryCount, 1);

  // The first back-off is 2,000 ms: at 1,999 there is still one batch, and one more millisecond
  // brings the second.
  advanceAndSettle(1'999);
  EXPECT_EQ(receivedBatches().size(), 1u);
  advanceAndSettle(1);
  EXPECT_EQ(receivedBatches().size(), 2u);
  EXPECT_EQ(queuedRows().at(1).retryCount, 2);
  EXPECT_EQ(service.worker().consecutiveFailures(), 2);

  // After two failures in a row the wait has doubled to 4,000 ms. The attempt that follows
  // succeeds, empties the queue and sets the failure count back to 0.
  advanceAndSettle(4'000);
  const auto batches = receivedBatches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0], batches[2]);  // the same rows each time
  EXPECT_TRUE(queuedRows().empty());
  EXPECT_EQ(service.worker().consecutiveFailures(), 0);
}

TEST_F(TrackingStandInTest, TheServicesSamplingRulesApplyInTheOrderItListedThem) {
  // The answer is scripted as raw text because QJsonObject sorts its keys: "*" would come before
  // "pick_*", match first and keep every event.
  _standIn.script(QStringLiteral("/logs/config"),
                  QJsonArray{QJsonObject{{QStringLiteral("status"), 200},
                                         {QStringLiteral("raw"),
                                          QStringLiteral(R"({"code":"0000","data":{"sampling_rules":{"pick_*":0,"*":1},"batch_size":2}})")}}});
  TrackingService& service = startService();
  // The configuration comes over real HTTP and may arrive after init has returned. Events tracked
  // before that would be judged by the defaults, so the test waits for the new batch size.
  processEventsUntil([&] { return service.samplingConfig().batchSize() == 2; });
  track({"pick_photo_enter", "jigsaw_enter", "pick_photo_task_finish"});
  // No flush is needed: the two surviving events fill the batch size of 2, so the store step
  // uploads them itself.
  runUntilDone(service.settleStoreSteps());
  EXPECT_EQ(receivedBatches(), (std::vector<Batch>{{sent("jigsaw_enter", ""), sent("pick_photo_task_finish", "")}}));
}

}  // namespace
}  // namespace tracking_test
