// The durable queue over tracking_events: order, the 10,000-row bound, retry counts and removals.
#include <gtest/gtest.h>

#include "run_until_done.h"
#include "service/tracking/local_queue.h"
#include "tracking_fixture.h"

namespace tracking_test {
namespace {

using test_support::runUntilDone;

// Runs a LocalQueue on the fixture's database and clock. The queue's calls are asynchronous, so
// each one goes through runUntilDone, which hands back its result or rethrows its error before the
// test goes on.
class LocalQueueTest : public TrackingFixture {
 protected:
  void SetUp() override {
    // The base set-up goes first, so that what it prepares is in place before _database is
    // dereferenced.
    TrackingFixture::SetUp();
    _queue = std::make_unique<LocalQueue>(*_database, _clock);
  }
  void enqueue(const char* eventId, TrackingJson extra = TrackingJson::object()) {
    // Added after the caller's members, so event_id comes last in the stored payload.
    extra["event_id"] = eventId;
    runUntilDone(_queue->enqueue(QString::fromLatin1(eventId), extra));
  }
  std::vector<QString> queuedIds() {
    std::vector<QString> ids;
    for (const auto& row : queuedRows()) ids.push_back(row.eventId);
    return ids;
  }
  std::unique_ptr<LocalQueue> _queue;
};

TEST_F(LocalQueueTest, DequeueGivesTheOldestRowsAndLeavesThemQueued) {
  // Moves the clock after the queue was built, so createdAt can only match if the time is read at
  // the insert.
  _clock->advanceBy(1234);
  for (const char* id : {"a", "b", "c"}) enqueue(id, {{"n", std::string(id)}});
  const auto rows = runUntilDone(_queue->dequeue(2));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].eventId, QStringLiteral("a"));
  EXPECT_EQ(rows[1].eventId, QStringLiteral("b"));
  EXPECT_LT(rows[0].id, rows[1].id);
  EXPECT_EQ(TrackingJson::parse(rows[1].payload.toStdString()), (TrackingJson{{"n", "b"}, {"event_id", "b"}}));
  EXPECT_EQ(rows[0].retryCount, 0);
  EXPECT_EQ(rows[0].createdAt, _clock->now().toMSecsSinceEpoch());
  EXPECT_EQ(runUntilDone(_queue->count()), 3);
  // Asking for more rows than there are gives all three, which also shows that the earlier dequeue
  // took none away.
  EXPECT_EQ(runUntilDone(_queue->dequeue(10)).size(), 3u);
}

TEST_F(LocalQueueTest, PayloadKeepsTheEventsKeyOrder) {
  TrackingJson event = TrackingJson::object();
  event["zeta"] = 1;
  event["alpha"] = 2;
  event["event_id"] = "ordered";
  runUntilDone(_queue->enqueue(QStringLiteral("ordered"), event));
  // Compared as text, since the point is the order in which the keys were written.
  EXPECT_EQ(runUntilDone(_queue->dequeue(1)).at(0).payload, QStringLiteral(R"({"zeta":1,"alpha":2,"event_id":"ordered"})"));
}

TEST_F(LocalQueueTest, TheTableKeepsTheNewestTenThousandRows) {
  // Rows e0 to e9998 leave room for exactly one more, so the first enqueue trims nothing. The
  // number it returns is the row count after any trimming.
  insertRows(0, 9'999);
  EXPECT_EQ(runUntilDone(_queue->enqueue(QStringLiteral("newest-1"), {{"event_id", "newest-1"}})), 10'000);
  EXPECT_EQ(runUntilDone(_queue->count()), 10'000);
  EXPECT_EQ(queuedRows().front().eventId, QStringLiteral("e0"));

  // The 10,001st row pushes out the oldest.
  EXPECT_EQ(runUntilDone(_queue->enqueue(QStringLiteral("newest-2"), {{"event_id", "newest-2"}})), 10'000);
  const auto rows = queuedRows();
  ASSERT_EQ(rows.size(), 10'000u);
  EXPECT_EQ(rows.front().eventId, QStringLiteral("e1"));
  EXPECT_EQ(rows.back().eventId, QStringLiteral("newest-2"));
}

TEST_F(LocalQueueTest, AnOverfullTableIsTrimmedToTheBoundByOneInsert) {
  // 10,005 rows and the new one make 10,006, so the six oldest, e0 to e5, have to go in one step.
  insertRows(0, 10'005);
  enqueue("newest");
  const auto rows = queuedRows();
  ASSERT_EQ(rows.size(), 10'000u);
  EXPECT_EQ(rows.front().eventId, QStringLiteral("e6"));
}

TEST_F(LocalQueueTest, RetryCountsRiseForTheGivenRowsAndTheFifthRejectionRemovesThem) {
  for (const char* id : {"a", "b", "c"}) enqueue(id);
  const auto rows = queuedRows();
  const std::vector<qint64> firstTwo{rows[0].id, rows[1].id};
  // Four rejections are still tolerated: a and b stand at 4 and c at 1, and the clean-up removes
  // none of them.
  for (int n = 0; n < 4; ++n) runUntilDone(_queue->incrementRetry(firstTwo));
  runUntilDone(_queue->incrementRetry({rows[2].id}));
  runUntilDone(_queue->removeExceededRetries());
  EXPECT_EQ(queuedIds(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(queuedRows().at(0).retryCount, 4);
  EXPECT_EQ(queuedRows().at(2).retryCount, 1);

  // Only a reaches 5 and is removed; b stays queued at 4.
  runUntilDone(_queue->incrementRetry({rows[0].id}));
  runUntilDone(_queue->removeExceededRetries());
  EXPECT_EQ(queuedIds(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(LocalQueueTest, RemoveByIdsDeletesExactlyThoseRows) {
  for (const char* id : {"a", "b", "c", "d"}) enqueue(id);
  const auto rows = queuedRows();
  runUntilDone(_queue->removeByIds({rows[0].id, rows[2].id}));
  EXPECT_EQ(queuedIds(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("d")}));
  // An empty id list must change nothing, rather than touch every row.
  runUntilDone(_queue->removeByIds({}));
  runUntilDone(_queue->incrementRetry({}));
  EXPECT_EQ(queuedRows().size(), 2u);
  EXPECT_EQ(queuedRows().at(0).retryCount, 0);
}

TEST_F(LocalQueueTest, ADuplicateEventIdFailsThatInsertOnly) {
  enqueue("same");
  // Event ids are unique in the table. The refused insert must not replace the first payload,
  // which is why the second one carries an extra member to look for.
  EXPECT_THROW(runUntilDone(_queue->enqueue(QStringLiteral("same"), {{"event_id", "same"}, {"second", true}})), SqliteError);
  const auto rows = queuedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].payload.contains("second"));
  EXPECT_EQ(runUntilDone(_queue->count()), 1);
}

TEST_F(LocalQueueTest, SeveralEventsGoInOrderAndARefusedOneFailsAlone) {
  enqueue("taken");
  // With 9,998 rows, adding x makes 9,999, still under the bound. So taken is surely in the table
  // when its duplicate arrives, and is refused.
  insertRows(0, 9'997);
  std::vector<TrackingQueueItem> items;
  for (const char* id : {"x", "taken", "y", "z"}) items.push_back({QString::fromLatin1(id), {{"event_id", id}, {"batch", true}}});
  const TrackingEnqueueResult result = runUntilDone(_queue->enqueueAll(std::move(items)));
  // One entry per item, in the order given: a null exception_ptr means stored, anything else holds
  // that item's error.
  ASSERT_EQ(result.failures.size(), 4u);
  EXPECT_FALSE(result.failures[0]);
  EXPECT_THROW(std::rethrow_exception(result.failures[1]), SqliteError);
  EXPECT_FALSE(result.failures[2]);
  EXPECT_FALSE(result.failures[3]);
  // 1 + 9,997 + 3 rows: the oldest one ("taken" itself) is trimmed away.
  EXPECT_EQ(result.queuedRows, 10'000);
  const auto rows = queuedRows();
  ASSERT_EQ(rows.size(), 10'000u);
  EXPECT_EQ(rows.front().eventId, QStringLiteral("e0"));
  EXPECT_EQ(rows[rows.size() - 3].eventId, QStringLiteral("x"));
  EXPECT_EQ(rows[rows.size() - 2].eventId, QStringLiteral("y"));
  EXPECT_EQ(rows.back().eventId, QStringLiteral("z"));
  EXPECT_EQ(rows.back().payload.at("batch"), true);
}

TEST_F(LocalQueueTest, AnEmptyQueueCountsZeroAndDequeuesNothing) {
  EXPECT_EQ(runUntilDone(_queue->count()), 0);
  // An empty queue answers with an empty list; it is neither an error nor a wait for the first
  // event.
  EXPECT_TRUE(runUntilDone(_queue->dequeue(100)).empty());
}

}  // namespace
}  // namespace tracking_test
