// The durable queue of telemetry events: the table tracking_events of the app database. Lower ids are
// older; the table keeps at most the newest 10,000 rows. Every operation runs on the database thread and
// is awaited; failures arrive as the database's exceptions.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <vector>

#include "app_export.h"
#include "service/tracking/tracking_json.h"

class AppClock;
class AppDatabase;

struct TrackingQueueRow {
  qint64 id = 0;
  QString eventId;
  QString payload;  // the enriched event as JSON text
  qint64 retryCount = 0;
  qint64 createdAt = 0;
};

struct TrackingQueueItem {
  QString eventId;
  TrackingJson event;
};

struct TrackingEnqueueResult {
  qint64 queuedRows = 0;                     // rows in the table afterwards
  std::vector<std::exception_ptr> failures;  // one per event in order; null when it was stored
};

class APP_EXPORT LocalQueue {
 public:
  static constexpr qint64 kMaxRows = 10'000;
  static constexpr qint64 kMaxRetries = 5;

  LocalQueue(AppDatabase& database, std::shared_ptr<AppClock> clock);

  // Inserts the event and drops the oldest rows above the bound, in one write, and gives the number of rows
  // then queued (the store step's count, without another trip to the database thread). A duplicate event
  // id fails.
  QCoro::Task<qint64> enqueue(QString eventId, TrackingJson event);
  // Several events in one write, in order; an event that cannot be inserted (a duplicate id) fails alone
  // and the others are stored. The table is trimmed to the bound afterwards.
  QCoro::Task<TrackingEnqueueResult> enqueueAll(std::vector<TrackingQueueItem> items);
  // The oldest rows, at most `limit`, in id order; they stay in the table.
  QCoro::Task<std::vector<TrackingQueueRow>> dequeue(qint64 limit);
  QCoro::Task<qint64> count();
  QCoro::Task<> incrementRetry(std::vector<qint64> ids);
  QCoro::Task<> removeByIds(std::vector<qint64> ids);
  // Deletes every row rejected kMaxRetries times or more.
  QCoro::Task<> removeExceededRetries();

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
