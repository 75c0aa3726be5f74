// The app's telemetry: `track` samples, enriches and queues an event and returns at once; store steps run
// in call order (each first lets the GPU failure reports drain, then stores its event and starts an upload
// when a batch is full; the steps waiting together share one database write); the upload worker sends the queue in batches. Failures of
// storing, uploading and configuration end as "[Tracking] " debug lines and never reach a caller of
// `track`. Everything runs on the UI thread.
#pragma once

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>

#include "app_export.h"
#include "service/tracking/app_telemetry.h"
#include "service/tracking/event_enricher.h"
#include "service/tracking/local_queue.h"
#include "service/tracking/sampling_config.h"
#include "service/tracking/upload_worker.h"

class AppDatabase;
class SharedCompletion;
class TrackingCloud;

// Turns the engine's queued GPU inference failure reports into "onnx_gpu_infer_fail" events through
// `track`; unless forced it drains at most once in 15 seconds. A failure is thrown.
using TrackingGpuReportDrain = std::function<QCoro::Task<>(bool force)>;

struct TrackingServiceDeps {
  std::shared_ptr<AppClock> clock;
  AppDatabase* database = nullptr;
  std::function<AppKeyValueStore&()> store;
  TrackingPlatformInfo platform;
  TrackingAccountSource account;
  std::shared_ptr<TrackingCloud> cloud;
  TrackingGpuReportDrain drainGpuReports;  // none: there is nothing to drain
  std::function<double()> samplingDraw;    // none: a uniform random draw
};

class APP_EXPORT TrackingService final : public AppTelemetry {
 public:
  // The app's telemetry, made on first use on the app's database, settings store, account and cloud client;
  // the first use needs the app database object (AppDatabase::instance throws without one).
  static TrackingService& instance();

  explicit TrackingService(TrackingServiceDeps deps);
  ~TrackingService() override;
  TrackingService(const TrackingService&) = delete;
  TrackingService& operator=(const TrackingService&) = delete;

  // Starts telemetry once: session and device id, the periodic uploads, and the remote configuration
  // request (not awaited). Throws the settings store's error when it is not open; telemetry stays off then.
  QCoro::Task<> init();
  bool isInitialized() const { return _isInitialized; }

  void track(const QString& eventName, const QString& moduleCode, const TrackEventFields& fields = {}) override;
  // Drains the GPU reports (forced), waits for every store step queued by then, and uploads the whole
  // queue. Always completes.
  QCoro::Task<> flush() override;
  // Completes once every store step queued so far has finished (stored, or failed and logged).
  QCoro::Task<> settleStoreSteps();

  // The GPU report drain is set once the engine client's telemetry exists.
  void setGpuReportDrain(TrackingGpuReportDrain drain) { _deps.drainGpuReports = std::move(drain); }

  const SamplingConfig& samplingConfig() const { return _samplingConfig; }
  UploadWorker& worker() { return _worker; }
  EventEnricher& enricher() { return _enricher; }

 private:
  QCoro::Task<> runStoreSteps();
  QCoro::Task<> storeSteps(std::vector<TrackingJson> events);
  QCoro::Task<bool> drainBeforeStore();
  QCoro::Task<> fetchConfigAsync();
  QCoro::Task<> waitForStoreSteps(quint64 upTo);

  static constexpr std::size_t kMaxStepsPerWrite = 500;

  TrackingServiceDeps _deps;
  EventEnricher _enricher;
  LocalQueue _queue;
  SamplingConfig _samplingConfig;
  UploadWorker _worker;
  bool _isInitialized = false;
  // The chain of store steps: events wait here in call order until the step before them has finished.
  std::deque<TrackingJson> _pendingStore;
  bool _storeRunning = false;
  quint64 _queuedSteps = 0;
  quint64 _finishedSteps = 0;
  std::shared_ptr<SharedCompletion> _stepDone;  // completed and replaced after every store step
};
