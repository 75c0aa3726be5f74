// Sends the oldest queued telemetry events to the cloud service in batches: every flush interval, when the
// store step finds a full batch, after a rejection (back-off of 2, 4, 8 and 16 seconds) and on flushAll.
// Accepted batches leave the queue; rejected rows count their rejections and are dropped after the fifth;
// five failed attempts in a row pause uploading until flushAll or a restart. One attempt at a time: an
// attempt asked for while another runs is dropped. Lives on the UI thread; destroy it only when no attempt
// is running.
#pragma once

#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "service/tracking/tracking_account.h"

class AppClock;
class AppTimer;
class SharedCompletion;
class LocalQueue;
class SamplingConfig;
class TrackingCloud;

struct UploadWorkerDeps {
  std::shared_ptr<AppClock> clock;
  std::shared_ptr<TrackingCloud> cloud;
  TrackingAccountSource account;  // the session token is read from it at every upload
};

class APP_EXPORT UploadWorker {
 public:
  static constexpr int kPauseAfterFailures = 5;
  static constexpr qint64 kMaxBackOffSec = 300;

  // Reads the batch size and the flush interval from `config` afresh at every use.
  UploadWorker(LocalQueue& queue, const SamplingConfig& config, UploadWorkerDeps deps);
  ~UploadWorker();
  UploadWorker(const UploadWorker&) = delete;
  UploadWorker& operator=(const UploadWorker&) = delete;

  // (Re)starts the periodic attempts; stop cancels them. Neither lifts a pause nor cancels a scheduled retry.
  void start();
  void stop();
  bool isRunning() const { return _periodic != nullptr; }

  // One attempt; never throws (failures are logged and counted).
  QCoro::Task<> uploadBatch();
  // Lifts a pause, then uploads until the queue is empty or an attempt fails.
  QCoro::Task<> flushAll();
  void resetFailures() { _consecutiveFailures = 0; }

  bool isUploading() const { return _isUploading; }
  int consecutiveFailures() const { return _consecutiveFailures; }
  std::size_t scheduledRetries() const { return _retries.size(); }
  // Completes when the attempt running now, if any, has finished.
  QCoro::Task<> attemptSettled();

 private:
  void scheduleTick();
  void onTick();
  void scheduleRetry(qint64 delayMs);
  void onRetryDue(quint64 retryId);
  void startAttempt();
  QCoro::Task<> sendOldestBatch();
  QCoro::Task<> onUploadFail(std::vector<qint64> ids);

  LocalQueue& _queue;
  const SamplingConfig& _config;
  UploadWorkerDeps _deps;
  std::unique_ptr<AppTimer> _periodic;
  std::map<quint64, std::unique_ptr<AppTimer>> _retries;
  // A timer whose callback is running is moved here rather than destroyed inside its own callback.
  std::unique_ptr<AppTimer> _firedTimer;
  quint64 _nextRetryId = 0;
  std::shared_ptr<SharedCompletion> _attemptDone;  // completed and replaced at the end of every attempt
  bool _isUploading = false;
  int _consecutiveFailures = 0;
};
