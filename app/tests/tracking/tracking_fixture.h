// What the telemetry tests start from: a database and a settings store in a temporary folder, a manual
// clock, a scripted cloud service and a switchable signed-in account.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/app_database.h"
#include "service/tracking/tracking_account.h"
#include "service/tracking/tracking_cloud.h"
#include "service/tracking/upload_worker.h"
#include "support/manual_clock.h"
#include "utils/app_key_value_store.h"

namespace tracking_test {

// Answers "/logs/batch" with the scripted envelopes in turn ({"code": "0000"} once they run out) and
// "/logs/config" with `configAnswer`; records what was sent. With `answerDelayMs` set, a batch answer
// waits that long on the clock, so a test can hold an attempt open.
class ScriptedTrackingCloud final : public TrackingCloud {
 public:
  explicit ScriptedTrackingCloud(std::shared_ptr<ManualClock> clock) : _clock(std::move(clock)) {}

  QCoro::Task<TrackingJson> fetchConfig(QString appVersion, QString platform) override;
  QCoro::Task<TrackingJson> postBatch(QByteArray body) override;

  void answerBatchesWith(std::initializer_list<TrackingJson> envelopes);
  // The "event_id" members of every posted batch, in order.
  std::vector<std::vector<QString>> postedEventIds() const;

  std::deque<TrackingJson> batchAnswers;
  TrackingJson configAnswer = {{"code", "9999"}, {"message", "offline"}};
  qint64 answerDelayMs = 0;
  std::vector<TrackingJson> postedBodies;
  std::vector<std::pair<QString, QString>> configQueries;

 private:
  std::shared_ptr<ManualClock> _clock;
};

// The process-wide settings store that the cloud client reads its headers from, opened in Qt's test
// locations for the life of the object and emptied afterwards.
class AppStorageScope {
 public:
  AppStorageScope();
  ~AppStorageScope();
  AppStorageScope(const AppStorageScope&) = delete;
  AppStorageScope& operator=(const AppStorageScope&) = delete;
};

struct QueuedRow {
  qint64 id;
  QString eventId;
  TrackingJson payload;
  qint64 retryCount;
};

class TrackingFixture : public testing::Test {
 protected:
  void SetUp() override;

  // Every row of tracking_events in id order, read directly.
  std::vector<QueuedRow> queuedRows();
  // Writes rows straight into the table (event ids "e<n>", payload {"event_id": "e<n>"}), in one transaction.
  void insertRows(int first, int count);
  void setSignedIn(std::optional<TrackingAccount> account) { _account = std::move(account); }
  TrackingAccountSource accountSource() {
    return [this] { return _account; };
  }

  QTemporaryDir _dir;
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<AppKeyValueStore> _store;
  std::shared_ptr<ScriptedTrackingCloud> _cloud;
  std::optional<TrackingAccount> _account;
};

// Handles events (waiting for each) until `done` holds; fails the test when it never does.
void processEventsUntil(const std::function<bool()>& done);

}  // namespace tracking_test
