/*
 * Supplies the shared ground of the telemetry tests: a cloud that answers from a script, stores in
 * temporary places and helpers that drive the event loop. SetUp opens the database and the
 * settings store in one temporary folder and gives the cloud the fixture's manual clock, so a
 * delayed answer arrives when the test advances that clock. Rows are read and written by plain
 * SQL, which lets a test check or prepare the queue without the telemetry code under test.
 * Asynchronous work is run to its end before a helper returns.
 */
#include "tracking_fixture.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include "constants/app_platform.h"
#include "data/app_storage.h"
#include "run_until_done.h"

namespace tracking_test {

QCoro::Task<TrackingJson> ScriptedTrackingCloud::fetchConfig(QString appVersion, QString platform) {
  configQueries.emplace_back(appVersion, platform);
  co_return configAnswer;
}

QCoro::Task<TrackingJson> ScriptedTrackingCloud::postBatch(QByteArray body) {
  // Recorded before any delay, so a test can see the post while its answer is still held back.
  postedBodies.push_back(TrackingJson::parse(body.toStdString()));
  TrackingJson answer = {{"code", "0000"}};
  if (!batchAnswers.empty()) {
    // The answer is taken before the wait below, so overlapping posts get their answers in the
    // order in which they were sent.
    answer = std::move(batchAnswers.front());
    batchAnswers.pop_front();
  }
  if (answerDelayMs > 0) co_await _clock->sleepFor(answerDelayMs);
  co_return answer;
}

void ScriptedTrackingCloud::answerBatchesWith(std::initializer_list<TrackingJson> envelopes) {
  // Replaces whatever was left of an earlier script instead of adding to it.
  batchAnswers.assign(envelopes.begin(), envelopes.end());
}

std::vector<std::vector<QString>> ScriptedTrackingCloud::postedEventIds() const {
  std::vector<std::vector<QString>> batches;
  for (const auto& body : postedBodies) {
    // A batch gets its entry before its events are read, so one without events still shows up as
    // an empty list.
    auto& ids = batches.emplace_back();
    for (const auto& event : body.at("events")) ids.push_back(QString::fromStdString(event.at("event_id").get<std::string>()));
  }
  return batches;
}

AppStorageScope::AppStorageScope() {
  // Must come before the storage is opened: it redirects Qt's standard locations, and without it
  // the tests would work on the user's own settings.
  QStandardPaths::setTestModeEnabled(true);
  test_support::runUntilDone(initAppStorage());
  appStorage().writeInMemory(QLatin1String(app_storage_keys::kVersion), QStringLiteral("240"));
  appStorage().writeInMemory(QLatin1String(app_storage_keys::kPlatform), QLatin1String(kAppPlatformName));
}

AppStorageScope::~AppStorageScope() { test_support::runUntilDone(releaseAppStorageForReset()); }

void TrackingFixture::SetUp() {
  // A fatal failure here ends SetUp, and gtest then skips the test body, which would otherwise use
  // null pointers.
  ASSERT_TRUE(_dir.isValid());
  _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(_dir.path(), QStringLiteral("1.0.0")));
  _store = test_support::runUntilDone(AppKeyValueStore::open(_dir.path(), QStringLiteral("tracking_test")));
  _cloud = std::make_shared<ScriptedTrackingCloud>(_clock);
}

std::vector<QueuedRow> TrackingFixture::queuedRows() {
  return test_support::runUntilDone(_database->run([](SqliteConnection& db) {
    std::vector<QueuedRow> rows;
    SqliteStatement statement = db.prepare("SELECT id, event_id, payload, retry_count FROM tracking_events ORDER BY id");
    while (statement.step())
      rows.push_back({statement.int64(0), statement.text(1), TrackingJson::parse(statement.text(2).toStdString()),
                      statement.int64(3)});
    return rows;
  }));
}

void TrackingFixture::insertRows(int first, int count) {
  test_support::runUntilDone(_database->runWrite([first, count](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement statement =
        db.prepare("INSERT INTO tracking_events (event_id, payload, retry_count, created_at) VALUES (?, ?, 0, 0)");
    // Covers first up to first + count - 1: insertRows(5, 3) writes e5, e6 and e7.
    for (int n = first; n < first + count; ++n) {
      const std::string eventId = "e" + std::to_string(n);
      // The statement is reused for each row, and SQLite refuses new bindings until a stepped
      // statement has been reset.
      statement.reset();
      statement.bind(1, std::string_view(eventId)).bind(2, TrackingJson{{"event_id", eventId}}.dump()).run();
    }
    transaction.commit();
  }));
}

void processEventsUntil(const std::function<bool()>& done) {
  QTimer safety;  // wakes the wait up at last when nothing else would
  safety.setSingleShot(true);
  // This timer runs on real time, not on the manual clock, so it also ends a wait in which the
  // test has stopped advancing time.
  safety.start(test_support::kSafetyTimeout);
  while (!done() && safety.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Asked once more after the loop, so a state reached just as the timer ran out still passes. The
  // fatal failure leaves this helper, not the calling test, which goes on.
  ASSERT_TRUE(done()) << "the awaited state was never reached";
}

}  // namespace tracking_test
