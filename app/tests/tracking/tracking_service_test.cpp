// The telemetry entry point: start, sampling, ordered store steps, the GPU report drain, the remote
// configuration and the flush before exit.
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/app_storage.h"
#include "run_until_done.h"
#include "service/tracking/tracking_service.h"
#include "tracking_fixture.h"

namespace tracking_test {
namespace {

using test_support::runUntilDone;

// Runs a real TrackingService on the fixture's database and settings store with a scripted cloud.
// Storing is asynchronous, so a test has to settle the store steps or flush before it looks at the
// queue or at the posted batches.
class TrackingServiceTest : public TrackingFixture {
 protected:
  void SetUp() override {
    // The base goes first because it creates _store, which the next lines write to.
    TrackingFixture::SetUp();
    _store->writeInMemory(QStringLiteral("versionName"), QStringLiteral("2.4.0"));
    _store->writeInMemory(QStringLiteral("platform"), QStringLiteral("linux"));
  }
  void TearDown() override {
    // Steps still under way use the database and the store that the fixture owns, so they are
    // finished before the service is destroyed.
    if (_service) runUntilDone(_service->settleStoreSteps());
    _service.reset();
  }

  TrackingService& makeService(TrackingGpuReportDrain drain = {}) {
    // The store is handed over as a function, so _storeOpen is consulted whenever the service asks
    // for it and a test can close or open the store at any moment. The random source is fixed at
    // 0.5. Calling this again destroys the former service and leaves earlier references dangling.
    _service = std::make_unique<TrackingService>(TrackingServiceDeps{
        _clock, _database.get(),
        [this]() -> AppKeyValueStore& {
          if (!_storeOpen) throw AppStorageStateError();
          return *_store;
        },
        {QStringLiteral("host"), QStringLiteral("os"), QStringLiteral("zh_CN")}, accountSource(), _cloud, std::move(drain),
        [] { return 0.5; }});
    return *_service;
  }
  TrackingService& startedService(TrackingGpuReportDrain drain = {}) {
    TrackingService& service = makeService(std::move(drain));
    runUntilDone(service.init());
    return service;
  }
  void trackNamed(std::initializer_list<const char*> names) {
    for (const char* name : names) _service->track(QString::fromLatin1(name), QStringLiteral("test"));
  }
  // Settles first, so events tracked just before are included. It reads the queue, so names that
  // were already uploaded no longer appear.
  std::vector<std::string> storedNames() {
    runUntilDone(_service->settleStoreSteps());
    std::vector<std::string> names;
    for (const auto& row : queuedRows()) names.push_back(row.payload.at("event_name").get<std::string>());
    return names;
  }
  // Does not wait for anything: callers settle or flush beforehand. Events are listed across
  // batches in posting order.
  std::vector<std::string> postedNames() const {
    std::vector<std::string> names;
    for (const auto& body : _cloud->postedBodies)
      for (const auto& event : body.at("events")) names.push_back(event.at("event_name").get<std::string>());
    return names;
  }

  bool _storeOpen = true;
  std::unique_ptr<TrackingService> _service;
};

using Names = std::vector<std::string>;

TEST_F(TrackingServiceTest, NothingIsRecordedBeforeInit) {
  TrackingService& service = makeService();
  trackNamed({"app_launch"});
  // A flush before init has to be harmless as well: nothing is posted, and the configuration is
  // not requested.
  runUntilDone(service.flush());
  EXPECT_EQ(storedNames(), Names{});
  EXPECT_TRUE(_cloud->postedBodies.empty());
  EXPECT_TRUE(_cloud->configQueries.empty());
}

TEST_F(TrackingServiceTest, InitStartsOnceAndAsksForTheConfigurationWithTheEventsValues) {
  TrackingService& service = startedService();
  // The second init must change nothing, which the single configuration query below confirms.
  runUntilDone(service.init());
  EXPECT_TRUE(service.isInitialized());
  EXPECT_TRUE(service.worker().isRunning());
  ASSERT_EQ(_cloud->configQueries.size(), 1u);
  EXPECT_EQ(_cloud->configQueries[0], std::make_pair(QStringLiteral("2.4.0"), QStringLiteral("linux")));
  EXPECT_EQ(service.enricher().deviceId().size(), 18);
}

TEST_F(TrackingServiceTest, InitFailsAndTelemetryStaysOffWhileTheStoreIsClosed) {
  _storeOpen = false;
  TrackingService& service = makeService();
  EXPECT_THROW(runUntilDone(service.init()), AppStorageStateError);
  EXPECT_FALSE(service.isInitialized());
  EXPECT_FALSE(service.worker().isRunning());
  // Opening the store afterwards does not revive telemetry: init has failed, so track still
  // records nothing.
  _storeOpen = true;
  trackNamed({"app_launch"});
  EXPECT_EQ(storedNames(), Names{});
}

TEST_F(TrackingServiceTest, EventsAreStoredInCallOrderWithTheirSequenceNumbers) {
  startedService();
  trackNamed({"a_enter", "b_enter", "c_enter", "d_enter"});
  EXPECT_EQ(storedNames(), (Names{"a_enter", "b_enter", "c_enter", "d_enter"}));
  const auto rows = queuedRows();
  // Sequence numbers start at 0 and rise by one in call order, so they equal the row index. The
  // event_id column must also agree with the id inside the payload, since both name the same
  // event.
  for (std::size_t n = 0; n < rows.size(); ++n) {
    EXPECT_EQ(rows[n].payload.at("seq_no"), n);
    EXPECT_EQ(rows[n].eventId.toStdString(), rows[n].payload.at("event_id"));
  }
}

TEST_F(TrackingServiceTest, SampledOutEventsAreNotStored) {
  // Has to be set before the service starts, because init requests the configuration. The scripted
  // cloud replies without suspending, so the rules are in force by the time startedService
  // returns.
  _cloud->configAnswer = {{"code", "0000"}, {"data", {{"sampling_rules", {{"pick_*", 0}, {"*", 1}}}}}};
  startedService();
  // The rule for "pick_*" has probability 0, yet pick_photo_task_finish survives because task
  // outcomes are exempt from sampling.
  trackNamed({"pick_photo_enter", "jigsaw_enter", "pick_photo_task_finish"});
  EXPECT_EQ(storedNames(), (Names{"jigsaw_enter", "pick_photo_task_finish"}));
}

// The name becomes part of the gtest test name, so it must be unique and made of letters, digits
// or underscores.
struct ConfigCase {
  const char* name;
  TrackingJson answer;
  int batchSize;
  int flushIntervalSec;
};

// The base is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class TrackingConfigTest : public TrackingServiceTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(TrackingConfigTest, OnlyASuccessfulAnswerWithUsableDataChangesTheConfiguration) {
  const auto& c = GetParam();
  _cloud->configAnswer = c.answer;
  TrackingService& service = startedService();
  EXPECT_EQ(service.samplingConfig().batchSize(), c.batchSize);
  EXPECT_EQ(service.samplingConfig().flushIntervalSec(), c.flushIntervalSec);

  // The periodic attempts follow the interval in force.
  insertRows(0, 1);
  // The row was written directly to the table, so no store step can have caused an upload. With an
  // interval of 12 the clock stops at 11,999 ms, where nothing may be posted, and the next
  // millisecond must bring exactly one batch.
  _clock->advanceBy(c.flushIntervalSec * 1000 - 1);
  runUntilDone(service.worker().attemptSettled());
  EXPECT_TRUE(_cloud->postedBodies.empty());
  _clock->advanceBy(1);
  runUntilDone(service.worker().attemptSettled());
  EXPECT_EQ(_cloud->postedBodies.size(), 1u);
}

// Both values differ from the defaults 100 and 30, so each case shows clearly whether the data was
// applied.
const TrackingJson kConfigData = {{"batch_size", 7}, {"flush_interval_sec", 12}};

// Success is the text "0000" or the integer 0; the text "0" does not count. In BadProbability the
// batch size 7 is valid, but 100 stays because a failed update applies nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, TrackingConfigTest,
    testing::Values(ConfigCase{"TextSuccess", {{"code", "0000"}, {"data", kConfigData}}, 7, 12},
                    ConfigCase{"IntegerSuccess", {{"code", 0}, {"data", kConfigData}}, 7, 12},
                    ConfigCase{"OtherCode", {{"code", "0001"}, {"data", kConfigData}}, 100, 30},
                    ConfigCase{"TextZeroIsNotSuccessHere", {{"code", "0"}, {"data", kConfigData}}, 100, 30},
                    ConfigCase{"NoData", {{"code", "0000"}}, 100, 30},
                    ConfigCase{"DataNotAnObject", {{"code", "0000"}, {"data", "x"}}, 100, 30},
                    ConfigCase{"BadProbability",
                               {{"code", "0000"}, {"data", {{"sampling_rules", {{"a", "x"}}}, {"batch_size", 7}}}},
                               100, 30},
                    ConfigCase{"Offline", {{"code", "-1"}, {"message", "找不到服务器"}}, 100, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackingServiceTest, AFullBatchIsUploadedByTheStoreStep) {
  _cloud->configAnswer = {{"code", "0000"}, {"data", {{"batch_size", 3}}}};
  startedService();
  // Two events stay below the batch size of 3, so they wait in the queue.
  trackNamed({"a", "b"});
  EXPECT_EQ(storedNames(), (Names{"a", "b"}));
  EXPECT_TRUE(_cloud->postedBodies.empty());
  // "c" is the third row and triggers the upload of a, b and c. "d" then starts a new batch and
  // stays queued, since one row is not enough.
  trackNamed({"c", "d"});
  EXPECT_EQ(storedNames(), Names{"d"});
  EXPECT_EQ(postedNames(), (Names{"a", "b", "c"}));
}

TEST_F(TrackingServiceTest, FlushDrainsTheGpuReportsStoresWhatIsPendingAndUploadsEverything) {
  std::vector<bool> drains;
  TrackingService& service = startedService([&](bool force) -> QCoro::Task<> {
    drains.push_back(force);
    // Tracking from inside the drain queues another store step, and that step drains again. The
    // check on force stops this from going on without end.
    if (force) _service->track(QStringLiteral("onnx_gpu_infer_fail"), QStringLiteral("app"));
    co_return;
  });
  trackNamed({"a", "b"});
  // Four drains are expected: an unforced one for each of the three store steps (a, b and the
  // report) and the forced one made by the flush.
  runUntilDone(service.flush());
  EXPECT_EQ(postedNames(), (Names{"a", "b", "onnx_gpu_infer_fail"}));
  EXPECT_TRUE(queuedRows().empty());
  // The forced drain runs at once, while the first step is still storing; its report queues behind "b".
  EXPECT_EQ(drains, (std::vector<bool>{false, true, false, false}));
}

TEST_F(TrackingServiceTest, AFailedDrainCostsOnlyItsOwnStepsEvent) {
  int drainCalls = 0;
  TrackingService& service = startedService([&](bool force) -> QCoro::Task<> {
    ++drainCalls;
    // The second drain call belongs to the step of "b", which is why that event is missing below
    // while "a" and "c" are stored.
    if (force || drainCalls == 2) throw std::runtime_error("bridge closed");
    co_return;
  });
  trackNamed({"a", "b", "c"});
  EXPECT_EQ(storedNames(), (Names{"a", "c"}));
  runUntilDone(service.flush());  // a failing forced drain still lets the flush finish
  EXPECT_EQ(postedNames(), (Names{"a", "c"}));
}

TEST_F(TrackingServiceTest, AStoreFailureLosesThatEventOnly) {
  startedService();
  trackNamed({"a"});
  // Waits until "a" is in the table, because the rename below would otherwise make its insert fail
  // too.
  runUntilDone(_service->settleStoreSteps());
  // With the table renamed the insert has no target and fails, while the row of "a" is kept and
  // returns with the second rename.
  runUntilDone(_database->runWrite([](SqliteConnection& db) { db.execute("ALTER TABLE tracking_events RENAME TO parked"); }));
  trackNamed({"lost"});
  // The step of "lost" must have run before the table gets its name back, or the event would be
  // stored after all.
  runUntilDone(_service->settleStoreSteps());
  runUntilDone(_database->runWrite([](SqliteConnection& db) { db.execute("ALTER TABLE parked RENAME TO tracking_events"); }));
  trackNamed({"b"});
  EXPECT_EQ(storedNames(), (Names{"a", "b"}));
}

TEST_F(TrackingServiceTest, TheUploadCarriesTheTokenOfTheMomentAndTheActorOfTheEvent) {
  setSignedIn(TrackingAccount{1, std::nullopt, QStringLiteral("token-of-first")});
  TrackingService& service = startedService();
  trackNamed({"a"});
  runUntilDone(service.settleStoreSteps());
  const auto stored = queuedRows();
  ASSERT_EQ(stored.size(), 1u);
  // The token must not reach the queue on disk; it is added when the batch is sent.
  EXPECT_FALSE(QString::fromStdString(stored[0].payload.dump()).contains(QStringLiteral("token-of")));

  // Another account signs in between storing and uploading, which separates the two sources: the
  // token is read at upload, while actor and owner were fixed when the event was tracked.
  setSignedIn(TrackingAccount{2, 5, QStringLiteral("token-of-second")});
  runUntilDone(service.flush());
  const auto& event = _cloud->postedBodies.at(0).at("events").at(0);
  EXPECT_EQ(event.at("session_token"), "token-of-second");
  EXPECT_EQ(event.at("actor_type"), "photog");
  // Ids of actor and owner are sent as text, so the number 1 appears as "1".
  EXPECT_EQ(event.at("actor_id"), "1");
  EXPECT_EQ(event.at("owner_photog_id"), "1");
}

TEST_F(TrackingServiceTest, TrackFieldsReachTheStoredEvent) {
  startedService();
  TrackEventFields fields;
  fields.taskId = QJsonValue(17);
  fields.result = 0;
  fields.durationMs = 2500;
  fields.errorMsg = QStringLiteral("磁盘已满");
  fields.eventProps = QJsonObject{{QStringLiteral("photo_count"), 12}};
  _service->track(QStringLiteral("jigsaw_task_finish"), QStringLiteral("jigsaw"), fields);
  runUntilDone(_service->settleStoreSteps());
  // Copied, not bound by reference, since the vector that queuedRows returns is gone after this
  // statement.
  const TrackingJson event = queuedRows().at(0).payload;
  EXPECT_EQ(event.at("module_code"), "jigsaw");
  EXPECT_EQ(event.at("task_id"), 17);
  EXPECT_EQ(event.at("result"), 0);
  EXPECT_EQ(event.at("duration_ms"), 2500);
  EXPECT_EQ(event.at("error_msg"), "磁盘已满");
  // The properties must be stored as a nested object, not as JSON packed into a string.
  EXPECT_EQ(event.at("event_props"), (TrackingJson{{"photo_count", 12}}));
}

}  // namespace
}  // namespace tracking_test
