#include "service/tracking/local_queue.h"

#include <QStringList>

#include "data/app_database.h"
#include "utils/app_clock.h"

namespace {

qint64 countRows(SqliteConnection& db) { return db.queryInt64("SELECT COUNT(*) as cnt FROM tracking_events").value_or(0); }

// The number of rows left.
qint64 trimIfNeeded(SqliteConnection& db) {
  const qint64 rows = countRows(db);
  const qint64 surplus = rows - LocalQueue::kMaxRows;
  if (surplus <= 0) return rows;
  db.prepare("DELETE FROM tracking_events WHERE id IN (SELECT id FROM tracking_events ORDER BY id ASC LIMIT ?)")
      .bind(1, std::int64_t{surplus})
      .run();
  return LocalQueue::kMaxRows;
}

// One statement over the given ids: "<head> (?, ?, ...)", the ids bound in order.
void runForIds(SqliteConnection& db, const char* head, const std::vector<qint64>& ids) {
  QStringList placeholders;
  placeholders.reserve(static_cast<qsizetype>(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) placeholders.append(QStringLiteral("?"));
  const QByteArray sql = QByteArray(head) + " (" + placeholders.join(QStringLiteral(", ")).toLatin1() + ")";
  SqliteStatement statement = db.prepare(sql.toStdString());
  for (std::size_t i = 0; i < ids.size(); ++i) statement.bind(static_cast<int>(i) + 1, std::int64_t{ids[i]});
  statement.run();
}

}  // namespace

LocalQueue::LocalQueue(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<qint64> LocalQueue::enqueue(QString eventId, TrackingJson event) {
  std::vector<TrackingQueueItem> items;
  items.push_back({std::move(eventId), std::move(event)});
  // Named tasks: GCC 12 destroys temporaries of a co_await expression twice.
  auto task = enqueueAll(std::move(items));
  const TrackingEnqueueResult result = co_await task;
  if (result.failures.front()) std::rethrow_exception(result.failures.front());
  co_return result.queuedRows;
}

QCoro::Task<TrackingEnqueueResult> LocalQueue::enqueueAll(std::vector<TrackingQueueItem> items) {
  std::vector<std::pair<QString, std::string>> rows;
  rows.reserve(items.size());
  for (auto& item : items) rows.emplace_back(std::move(item.eventId), item.event.dump());
  const qint64 createdAt = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([rows = std::move(rows), createdAt](SqliteConnection& db) {
    TrackingEnqueueResult result;
    result.failures.resize(rows.size());
    SqliteTransaction transaction(db, SqliteTransaction::Kind::Immediate);
    SqliteStatement statement =
        db.prepare("INSERT INTO tracking_events (event_id, payload, retry_count, created_at) VALUES (?, ?, 0, ?)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A savepoint per event, so a refused insert takes nothing else with it.
      db.execute("SAVEPOINT tracking_event");
      try {
        statement.reset();
        statement.bind(1, rows[i].first).bind(2, std::string_view(rows[i].second)).bind(3, std::int64_t{createdAt}).run();
      } catch (const SqliteError&) {
        result.failures[i] = std::current_exception();
        db.execute("ROLLBACK TO tracking_event");
      }
      db.execute("RELEASE tracking_event");
    }
    result.queuedRows = trimIfNeeded(db);
    transaction.commit();
    return result;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<TrackingQueueRow>> LocalQueue::dequeue(qint64 limit) {
  auto task = _database.run([limit](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("SELECT id, event_id, payload, retry_count, created_at FROM tracking_events ORDER BY id ASC LIMIT ?");
    statement.bind(1, std::int64_t{limit});
    std::vector<TrackingQueueRow> rows;
    while (statement.step())
      rows.push_back({statement.int64(0), statement.text(1), statement.text(2), statement.int64(3), statement.int64(4)});
    return rows;
  });
  co_return co_await task;
}

QCoro::Task<qint64> LocalQueue::count() {
  auto task = _database.run(&countRows);
  co_return co_await task;
}

QCoro::Task<> LocalQueue::incrementRetry(std::vector<qint64> ids) {
  if (ids.empty()) co_return;
  auto task = _database.runWrite([ids = std::move(ids)](SqliteConnection& db) {
    runForIds(db, "UPDATE tracking_events SET retry_count = retry_count + 1 WHERE id IN", ids);
  });
  co_await task;
}

QCoro::Task<> LocalQueue::removeByIds(std::vector<qint64> ids) {
  if (ids.empty()) co_return;
  auto task = _database.runWrite(
      [ids = std::move(ids)](SqliteConnection& db) { runForIds(db, "DELETE FROM tracking_events WHERE id IN", ids); });
  co_await task;
}

QCoro::Task<> LocalQueue::removeExceededRetries() {
  auto task = _database.runWrite([](SqliteConnection& db) {
    db.prepare("DELETE FROM tracking_events WHERE retry_count >= ?").bind(1, std::int64_t{kMaxRetries}).run();
  });
  co_await task;
}
