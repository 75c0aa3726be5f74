#include "service/tracking/tracking_service.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "data/app_storage.h"
#include "service/tracking/tracking_cloud.h"
#include "service/tracking/tracking_event.h"
#include "service/tracking/tracking_log.h"
#include "utils/app_key_value_store.h"
#include "utils/shared_completion.h"

namespace {

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

bool isConfigSuccessCode(const TrackingJson& envelope) {
  if (!envelope.is_object() || !envelope.contains("code")) return false;
  const TrackingJson& code = envelope.at("code");
  return (code.is_number_integer() && code.get<std::int64_t>() == 0) || (code.is_string() && code.get<std::string>() == "0000");
}

}  // namespace

TrackingService::TrackingService(TrackingServiceDeps deps)
    : _deps(std::move(deps)),
      _enricher(EventEnricherDeps{_deps.clock, _deps.store, _deps.platform, _deps.account}),
      _queue(*_deps.database, _deps.clock),
      _samplingConfig(_deps.samplingDraw),
      _worker(_queue, _samplingConfig, UploadWorkerDeps{_deps.clock, _deps.cloud, _deps.account}),
      _stepDone(std::make_shared<SharedCompletion>()) {}

TrackingService::~TrackingService() { _worker.stop(); }

QCoro::Task<> TrackingService::init() {
  if (_isInitialized) co_return;
  _enricher.init();
  _isInitialized = true;
  _worker.start();
  fetchConfigAsync();  // not awaited: telemetry runs on the defaults until the service answers
}

void TrackingService::track(const QString& eventName, const QString& moduleCode, const TrackEventFields& fields) {
  if (!_isInitialized || !_samplingConfig.shouldSample(eventName)) return;
  try {
    _pendingStore.push_back(_enricher.enrich(makeTrackEvent(eventName, moduleCode, fields)));
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("enqueue error: ") + errorText(error));
    return;
  }
  ++_queuedSteps;
  if (!_storeRunning) runStoreSteps();  // runs on by itself; a step never throws
}

QCoro::Task<> TrackingService::runStoreSteps() {
  _storeRunning = true;
  while (!_pendingStore.empty()) {
    // The steps waiting now run together: each keeps its own drain and its own failure, and their events
    // go to the database in one write (a burst of events costs one trip to the database thread).
    const auto taken = std::min<std::size_t>(_pendingStore.size(), kMaxStepsPerWrite);
    std::vector<TrackingJson> events(std::make_move_iterator(_pendingStore.begin()),
                                     std::make_move_iterator(_pendingStore.begin() + static_cast<std::ptrdiff_t>(taken)));
    _pendingStore.erase(_pendingStore.begin(), _pendingStore.begin() + static_cast<std::ptrdiff_t>(taken));
    // Named tasks: GCC 12 destroys temporaries of a co_await expression twice.
    auto steps = storeSteps(std::move(events));
    co_await steps;
    _finishedSteps += taken;
    std::exchange(_stepDone, std::make_shared<SharedCompletion>())->complete();
  }
  _storeRunning = false;
}

QCoro::Task<bool> TrackingService::drainBeforeStore() {
  if (!_deps.drainGpuReports) co_return true;
  try {
    auto draining = _deps.drainGpuReports(false);
    co_await draining;
    co_return true;
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("gpu report drain error: ") + errorText(error));
    co_return false;
  }
}

QCoro::Task<> TrackingService::storeSteps(std::vector<TrackingJson> events) {
  std::vector<TrackingQueueItem> items;
  for (TrackingJson& event : events) {
    // A step whose drain fails ends there: its event is not stored; the others go on.
    auto draining = drainBeforeStore();
    if (!co_await draining) continue;
    QString eventId = trackingText(event, "event_id");
    items.push_back({std::move(eventId), std::move(event)});
  }
  if (items.empty()) co_return;
  try {
    auto enqueueing = _queue.enqueueAll(std::move(items));
    const TrackingEnqueueResult stored = co_await enqueueing;
    for (const std::exception_ptr& failure : stored.failures) {
      if (!failure) continue;
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& error) {
        logTracking(QStringLiteral("enqueue error: ") + errorText(error));
      }
    }
    if (stored.queuedRows >= _samplingConfig.batchSize()) {
      auto uploading = _worker.uploadBatch();
      co_await uploading;
    }
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("enqueue error: ") + errorText(error));
  }
}

QCoro::Task<> TrackingService::waitForStoreSteps(quint64 upTo) {
  while (_finishedSteps < upTo) {
    auto finished = SharedCompletion::wait(_stepDone);
    co_await finished;
  }
}

QCoro::Task<> TrackingService::settleStoreSteps() { return waitForStoreSteps(_queuedSteps); }

QCoro::Task<> TrackingService::flush() {
  if (!_isInitialized) co_return;
  if (_deps.drainGpuReports) {
    try {
      auto draining = _deps.drainGpuReports(true);
      co_await draining;
    } catch (const std::exception& error) {
      logTracking(QStringLiteral("gpu report drain error: ") + errorText(error));
    }
  }
  auto storing = waitForStoreSteps(_queuedSteps);
  co_await storing;
  try {
    auto uploading = _worker.flushAll();
    co_await uploading;
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("flush error: ") + errorText(error));
  }
}

QCoro::Task<> TrackingService::fetchConfigAsync() {
  try {
    const AppKeyValueStore& store = _deps.store();
    const QString appVersion = store.readString(QString::fromLatin1(app_storage_keys::kVersionName)).value_or(QString());
    const QString platform = store.readString(QString::fromLatin1(app_storage_keys::kPlatform)).value_or(QString());
    auto fetching = _deps.cloud->fetchConfig(appVersion, platform);
    const TrackingJson envelope = co_await fetching;
    if (!isConfigSuccessCode(envelope) || !envelope.contains("data") || !envelope.at("data").is_object()) co_return;
    if (auto updated = _samplingConfig.updateFromRemote(envelope.at("data")); !updated)
      throw std::runtime_error(updated.error().toStdString());
    // A new interval takes effect with the next period.
    _worker.stop();
    _worker.start();
  } catch (const std::exception& error) {
    logTracking(QStringLiteral("fetch config error: ") + errorText(error));
  }
}
