// Batches, acceptance codes, retry counts, back-off, the pause and the periodic attempts.
#include <gtest/gtest.h>

#include "run_until_done.h"
#include "service/tracking/local_queue.h"
#include "service/tracking/sampling_config.h"
#include "service/tracking/upload_worker.h"
#include "tracking_fixture.h"

namespace tracking_test {
namespace {

using test_support::runUntilDone;

// Its code is not one the worker accepts, so a batch answered with this stays queued and each of
// its rows has its retry count raised by one.
const TrackingJson kRejected = {{"code", "9999"}, {"message", "服务器繁忙\n请稍后再试"}};

class UploadWorkerTest : public TrackingFixture {
 protected:
  void SetUp() override {
    TrackingFixture::SetUp();
    _queue = std::make_unique<LocalQueue>(*_database, _clock);
    _worker = std::make_unique<UploadWorker>(*_queue, _config, UploadWorkerDeps{_clock, _cloud, accountSource()});
  }
  // The worker goes first, while the queue and the config it was built on still exist.
  void TearDown() override { _worker.reset(); }

  // Tests call this after SetUp has built the worker, so they also rely on the worker reading the
  // config when it acts, not at construction.
  void configure(const char* data) { ASSERT_TRUE(_config.updateFromRemote(TrackingJson::parse(data))); }
  // Moves the clock on and lets an attempt it started finish.
  void advanceAndSettle(qint64 ms) {
    // The clock has to move before the wait, since moving it is what fires a due timer. Many calls
    // fire nothing, so attemptSettled() must also finish when no attempt is running.
    _clock->advanceBy(ms);
    runUntilDone(_worker->attemptSettled());
  }
  // Counts attempts that reached the cloud, the rejected ones included.
  std::size_t postCount() const { return _cloud->postedBodies.size(); }

  SamplingConfig _config;
  std::unique_ptr<LocalQueue> _queue;
  std::unique_ptr<UploadWorker> _worker;
};

// Gives the ids in the order the rows were inserted: eventIds(100, 100) is e100 to e199.
std::vector<QString> eventIds(int first, int count) {
  std::vector<QString> ids;
  for (int n = first; n < first + count; ++n) ids.push_back(QStringLiteral("e%1").arg(n));
  return ids;
}

TEST_F(UploadWorkerTest, FlushAllSendsTheQueueInBatchesInIdOrder) {
  // With the default batch size of 100, 250 rows need posts of 100, 100 and 50.
  insertRows(0, 250);
  runUntilDone(_worker->flushAll());
  const auto batches = _cloud->postedEventIds();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0], eventIds(0, 100));
  EXPECT_EQ(batches[1], eventIds(100, 100));
  EXPECT_EQ(batches[2], eventIds(200, 50));
  EXPECT_TRUE(queuedRows().empty());
  EXPECT_EQ(_worker->consecutiveFailures(), 0);
}

TEST_F(UploadWorkerTest, FlushAllStopsAtTheFirstFailedAttempt) {
  configure(R"({"batch_size": 2})");
  insertRows(0, 6);
  // Answers are used up in order: e0 and e1 are accepted and leave, e2 and e3 are rejected, and
  // the flush ends before e4 and e5 are sent.
  _cloud->answerBatchesWith({{{"code", "0000"}}, kRejected});
  runUntilDone(_worker->flushAll());
  EXPECT_EQ(postCount(), 2u);
  const auto rows = queuedRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].eventId, QStringLiteral("e2"));
  EXPECT_EQ(rows[0].retryCount, 1);
  // Row 2 is e4, which was in no post, so the rejection must not count against it.
  EXPECT_EQ(rows[2].retryCount, 0);
}

struct CodeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  TrackingJson envelope;
  bool accepted;
};

class UploadCodeTest : public UploadWorkerTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(UploadCodeTest, DecidesWhetherTheBatchLeavesTheQueue) {
  const auto& c = GetParam();
  insertRows(0, 3);
  _cloud->answerBatchesWith({c.envelope});
  runUntilDone(_worker->uploadBatch());
  // One post in both outcomes: a rejection only schedules its retry on the clock, which this test
  // does not move.
  ASSERT_EQ(postCount(), 1u);
  const auto rows = queuedRows();
  if (c.accepted) {
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(_worker->consecutiveFailures(), 0);
    EXPECT_EQ(_worker->scheduledRetries(), 0u);
  } else {
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_EQ(row.retryCount, 1);
    EXPECT_EQ(_worker->consecutiveFailures(), 1);
    EXPECT_EQ(_worker->scheduledRetries(), 1u);
  }
}

// Codes are matched as written, not by numeric value: "0" and "0000" are accepted but "00" is not.
// An answer without a code, or one that is not an object, counts as a rejection.
INSTANTIATE_TEST_SUITE_P(
    Codes, UploadCodeTest,
    testing::Values(CodeCase{"TextZero", {{"code", "0"}}, true}, CodeCase{"IntegerZero", {{"code", 0}}, true},
                    CodeCase{"Success", {{"code", "0000"}}, true}, CodeCase{"SuccessCode", {{"code", "SUCCESS_CODE"}}, true},
                    CodeCase{"HttpFailure", {{"code", "9999"}, {"message", "x"}}, false},
                    CodeCase{"ConnectionFailure", {{"code", "-1"}, {"message", "x"}}, false},
                    CodeCase{"NotSignedIn", {{"code", "0001"}, {"msg", "x"}}, false},
                    CodeCase{"IntegerOne", {{"code", 1}}, false}, CodeCase{"DoubleZeroText", {{"code", "00"}}, false},
                    CodeCase{"NoCode", {{"message", "x"}}, false}, CodeCase{"NotAnObject", TrackingJson::array(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadWorkerTest, RejectionsBackOffThenDropTheBatchAndPause) {
  insertRows(0, 3);
  // One answer for the direct attempt and one for each of the four retries; any later post is
  // accepted.
  _cloud->answerBatchesWith({kRejected, kRejected, kRejected, kRejected, kRejected});
  runUntilDone(_worker->uploadBatch());
  ASSERT_EQ(postCount(), 1u);

  // The wait doubles after each rejection. For 4'000, the clock moves 3'999 ms with no new post,
  // then 1 ms more brings exactly one.
  for (const qint64 backOffMs : {2'000, 4'000, 8'000, 16'000}) {
    const std::size_t posted = postCount();
    advanceAndSettle(backOffMs - 1);
    EXPECT_EQ(postCount(), posted) << "retried before " << backOffMs << " ms";
    advanceAndSettle(1);
    EXPECT_EQ(postCount(), posted + 1) << "no retry after " << backOffMs << " ms";
  }
  // The fifth rejection in a row: the rows were rejected five times and are gone; uploading pauses.
  EXPECT_TRUE(queuedRows().empty());
  EXPECT_EQ(_worker->consecutiveFailures(), 5);
  EXPECT_EQ(_worker->scheduledRetries(), 0u);
  EXPECT_EQ(_cloud->postedEventIds().at(4), eventIds(0, 3));  // the same batch each time

  // Fresh rows give the paused worker something to send. Neither a direct attempt nor 60 s with
  // the periodic attempts started may post them.
  insertRows(10, 2);
  runUntilDone(_worker->uploadBatch());
  _worker->start();
  advanceAndSettle(30'000);
  advanceAndSettle(30'000);
  EXPECT_EQ(postCount(), 5u) << "a paused worker sent something";

  // flushAll goes through despite the pause. Its post is the sixth and is accepted, which also
  // sets the failure count back to 0.
  runUntilDone(_worker->flushAll());
  EXPECT_EQ(postCount(), 6u);
  EXPECT_EQ(_cloud->postedEventIds().at(5), eventIds(10, 2));
  EXPECT_EQ(_worker->consecutiveFailures(), 0);
  EXPECT_TRUE(queuedRows().empty());
}

TEST_F(UploadWorkerTest, AnAcceptedBatchEndsTheFailureStreak) {
  insertRows(0, 1);
  _cloud->answerBatchesWith({kRejected, kRejected});
  runUntilDone(_worker->uploadBatch());
  advanceAndSettle(2'000);
  EXPECT_EQ(_worker->consecutiveFailures(), 2);
  advanceAndSettle(4'000);  // the answers ran out: accepted
  EXPECT_EQ(_worker->consecutiveFailures(), 0);
  EXPECT_TRUE(queuedRows().empty());
  EXPECT_EQ(_worker->scheduledRetries(), 0u);
}

TEST_F(UploadWorkerTest, AnAttemptOnAnEmptyQueueSendsNothingAndKeepsTheFailureCount) {
  runUntilDone(_worker->uploadBatch());
  EXPECT_EQ(postCount(), 0u);
  EXPECT_EQ(_worker->consecutiveFailures(), 0);

  insertRows(0, 1);
  _cloud->answerBatchesWith({kRejected});
  runUntilDone(_worker->uploadBatch());
  // Empties the queue by hand while the streak stands at 1. The next attempt finds nothing to
  // send, and must neither clear the streak nor add to it.
  runUntilDone(_queue->removeByIds({queuedRows().at(0).id}));
  runUntilDone(_worker->uploadBatch());
  EXPECT_EQ(postCount(), 1u);
  EXPECT_EQ(_worker->consecutiveFailures(), 1);
}

TEST_F(UploadWorkerTest, TheSessionTokenIsFilledInOnlyInTheRequest) {
  // The stored actor differs from the account signed in below, so the test can tell whether
  // filling in the token also rewrites the actor.
  const TrackingJson stored = {{"event_id", "x"}, {"actor_id", "42"}, {"session_token", ""}};
  runUntilDone(_queue->enqueue(QStringLiteral("x"), stored));
  runUntilDone(_queue->enqueue(QStringLiteral("y"), {{"event_id", "y"}, {"session_token", ""}}));
  setSignedIn(TrackingAccount{77, std::nullopt, QStringLiteral("token-of-77")});
  // The rejection keeps the rows in the queue; once accepted they would be gone and the loop over
  // queuedRows() would check nothing.
  _cloud->answerBatchesWith({kRejected});
  runUntilDone(_worker->uploadBatch());
  const auto& events = _cloud->postedBodies.at(0).at("events");
  EXPECT_EQ(events.at(0).at("session_token"), "token-of-77");
  EXPECT_EQ(events.at(1).at("session_token"), "token-of-77");
  EXPECT_EQ(events.at(0).at("actor_id"), "42");  // the actor stays who tracked the event
  for (const auto& row : queuedRows()) EXPECT_EQ(row.payload.at("session_token"), "") << "the token reached the queue";

  // Signing out before the 2 s retry shows that the account is read at each attempt: the token of
  // the first post must not be carried over.
  setSignedIn(std::nullopt);
  advanceAndSettle(2'000);
  EXPECT_EQ(_cloud->postedBodies.at(1).at("events").at(0).at("session_token"), "");
}

TEST_F(UploadWorkerTest, AnUnreadablePayloadIsDroppedAndTheRestOfTheBatchIsSent) {
  insertRows(0, 1);
  // Written straight into the table, between e0 and e1. The payload is valid JSON but an array,
  // not an event object.
  runUntilDone(_database->runWrite([](SqliteConnection& db) {
    db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('bad', '[1, 2]', 0)");
  }));
  insertRows(1, 1);
  runUntilDone(_worker->uploadBatch());
  ASSERT_EQ(postCount(), 1u);
  EXPECT_EQ(_cloud->postedEventIds().at(0), eventIds(0, 2));
  EXPECT_EQ(_worker->consecutiveFailures(), 0);
  EXPECT_TRUE(queuedRows().empty());
}

TEST_F(UploadWorkerTest, AQueueOfOnlyUnreadablePayloadsIsEmptiedWithoutAnUpload) {
  // This payload does not even parse. flushAll must remove the row and end, though it has no post
  // to wait for.
  runUntilDone(_database->runWrite([](SqliteConnection& db) {
    db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('bad', 'not json', 0)");
  }));
  runUntilDone(_worker->flushAll());
  EXPECT_EQ(postCount(), 0u);
  EXPECT_EQ(_worker->consecutiveFailures(), 0);
  EXPECT_TRUE(queuedRows().empty());
}

TEST_F(UploadWorkerTest, AnAttemptAskedForWhileAnotherRunsIsDroppedAndFlushAllWaitsForIt) {
  configure(R"({"batch_size": 2})");
  insertRows(0, 3);
  // The delay runs on the test's clock, so the first post stays unanswered until the clock is
  // advanced by 1'000 ms below.
  _cloud->answerDelayMs = 1'000;
  _worker->uploadBatch();
  processEventsUntil([&] { return postCount() == 1; });
  // Only the post already under way keeps its delay; the one flushAll makes later is answered
  // without another clock step.
  _cloud->answerDelayMs = 0;

  runUntilDone(_worker->uploadBatch());  // returns at once: dropped
  EXPECT_EQ(postCount(), 1u);
  EXPECT_TRUE(_worker->isUploading());

  // Started before the clock moves, so it meets the running attempt and has to wait. Once e0 and
  // e1 are accepted it sends the remaining e2.
  auto flushing = _worker->flushAll();
  _clock->advanceBy(1'000);
  runUntilDone(std::move(flushing));
  const auto batches = _cloud->postedEventIds();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0], eventIds(0, 2));
  EXPECT_EQ(batches[1], eventIds(2, 1));
  EXPECT_TRUE(queuedRows().empty());
}

TEST_F(UploadWorkerTest, PeriodicAttemptsReadTheIntervalAtEachPeriodUntilStopped) {
  configure(R"({"flush_interval_sec": 10})");
  _worker->start();
  insertRows(0, 1);
  advanceAndSettle(9'999);
  EXPECT_EQ(postCount(), 0u);
  advanceAndSettle(1);
  EXPECT_EQ(postCount(), 1u);

  // The period already running keeps its 10 s; the new 20 s take effect when the next one is set,
  // hence the post after 10'000 ms and the following one only after 20'000.
  configure(R"({"flush_interval_sec": 20})");
  insertRows(1, 1);
  advanceAndSettle(10'000);  // this period was set while the interval was 10 s
  EXPECT_EQ(postCount(), 2u);
  insertRows(2, 1);
  advanceAndSettle(19'999);
  EXPECT_EQ(postCount(), 2u);
  advanceAndSettle(1);
  EXPECT_EQ(postCount(), 3u);

  _worker->stop();
  EXPECT_FALSE(_worker->isRunning());
  insertRows(3, 1);
  // Five periods of 20 s, with a row waiting, bring no post after stop().
  advanceAndSettle(100'000);
  EXPECT_EQ(postCount(), 3u);
}

TEST_F(UploadWorkerTest, IntervalAndBatchSizeBelowOneActAsOne) {
  // The interval acts as 1 s, so nothing is sent at 999 ms and one post goes out at 1'000. The
  // batch size acts as 1, so that post holds e0 alone and flushAll sends e1.
  configure(R"({"flush_interval_sec": 0, "batch_size": -5})");
  insertRows(0, 2);
  _worker->start();
  advanceAndSettle(999);
  EXPECT_EQ(postCount(), 0u);
  advanceAndSettle(1);
  ASSERT_EQ(postCount(), 1u);
  EXPECT_EQ(_cloud->postedEventIds().at(0), eventIds(0, 1));
  runUntilDone(_worker->flushAll());
  EXPECT_TRUE(queuedRows().empty());
}

}  // namespace
}  // namespace tracking_test
