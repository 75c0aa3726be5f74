/*
 * Runs the start-up steps in enum order, publishes their progress through the shared state and the
 * changed signal, and ends at the home frame or the sign-in page. start and retry both enter
 * runFrom, which loops over runStep and records the current step before running it, so that a
 * retry knows where to resume. An exception goes to handleFailure, which puts the state into error
 * and thereby opens the way for retry. Once unmounted, the state's status and the screen are left
 * alone. The object must be owned by a shared_ptr, because the running coroutines keep it alive
 * through shared_from_this.
 */
#include "controller/splash_startup.h"

#include <QDebug>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "controller/startup_navigator.h"
#include "controller/startup_services.h"
#include "service/error_format.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"

namespace texts = splash_texts;

namespace {

constexpr StartupStep kLastStep = StartupStep::Launch;

// Relies on the enumerators being consecutive. After Launch the result names no step: the loop in
// runFrom still computes it, but _finished ends the loop before it is run.
StartupStep following(StartupStep step) { return static_cast<StartupStep>(static_cast<int>(step) + 1); }

// Clamps before rounding, so a fraction outside 0 to 1 still gives 0% to 100%: 0.456 becomes 46%,
// 1.2 becomes 100%.
QString wholePercent(double fraction) {
  const double percent = std::min(100.0, std::max(0.0, fraction * 100.0));
  return QString::number(static_cast<int>(std::lround(percent))) + QLatin1Char('%');
}

}  // namespace

StartupNavigator::~StartupNavigator() = default;
StartupServices::~StartupServices() = default;

SplashStartup::SplashStartup(StartupServices& services, StartupNavigator& navigator, AppTelemetry& telemetry,
                             std::shared_ptr<AppClock> clock)
    : _services(services), _navigator(navigator), _telemetry(telemetry), _clock(std::move(clock)) {}

QCoro::Task<> SplashStartup::start() { return runFrom(StartupStep::EngineLibrary); }

// Does nothing while a run is in progress or when no failure is shown. A run that ended with Stop
// sets no error, so it cannot be resumed here.
QCoro::Task<> SplashStartup::retry() {
  const auto self = shared_from_this();
  if (_running || !_state.hasError) co_return;
  if (_mounted) {
    _state.hasError = false;
    _state.isDownloading = false;
    _state.isLoading = false;
    _state.progressText.reset();
    redraw();
  }
  co_await runFrom(_nextStep);
}

void SplashStartup::updateStatus(const QString& status) {
  if (!_mounted) return;
  _state.status = status;
  redraw();
}

void SplashStartup::redraw() {
  if (_mounted) Q_EMIT changed();
}

// Holds a reference to itself until the run ends, so the page may drop its own in the meantime.
// _running stays true through the failure handling, which keeps a second run from starting through
// retry.
QCoro::Task<> SplashStartup::runFrom(StartupStep first) {
  const auto self = shared_from_this();
  _running = true;
  _nextStep = first;
  // A run from the very beginning measures a new launch; a retry further on keeps the first measure.
  if (first == StartupStep::EngineLibrary || !_launchStartedMs) _launchStartedMs = _clock->monotonicMs();
  if (first == StartupStep::EngineLibrary) {
    updateStatus(QString::fromUtf16(texts::kBeginning));
    _state.hasError = false;
    redraw();
  }
  std::exception_ptr failure;
  try {
    for (StartupStep step = first; !_finished; step = following(step)) {
      // Recorded before the step runs: if it throws, this is the step a retry begins with.
      _nextStep = step;
      if ((co_await runStep(step)) == StepOutcome::Stop) break;
      if (step == kLastStep) _finished = true;
    }
  } catch (...) {
    // co_await is not allowed inside a catch block, so the exception is carried out and handled
    // after it.
    failure = std::current_exception();  // handled below: shown on the splash with a retry
  }
  if (failure) co_await handleFailure(failure);
  _running = false;
}

// Stop ends the sequence quietly, without an error; a thrown exception ends it as a failure. Steps
// without a mounted check run on even after the page has gone.
QCoro::Task<SplashStartup::StepOutcome> SplashStartup::runStep(StartupStep step) {
  switch (step) {
    case StartupStep::EngineLibrary:
      co_await _services.loadEngineLibrary();
      break;
    case StartupStep::EngineSystem:
      co_await _services.initEngineSystem();
      break;
    case StartupStep::VideoPlayback:
      co_await _services.initVideoPlayback();
      break;
    case StartupStep::AppStorage:
      co_await _services.openAppStorage();
      break;
    case StartupStep::GpuPreference:
      co_await _services.applyGpuPreference();
      break;
    case StartupStep::Server:
      co_await _services.startServerIfEnabled();
      break;
    case StartupStep::VersionInfo: {
      const PackageInfo info = _services.packageInfo();
      _services.writeVersionInfo(info);
      _state.versionText = QString::fromUtf16(texts::kVersionPrefix) + info.versionName;
      redraw();
      break;
    }
    case StartupStep::Database: {
      const bool open = co_await _services.openDatabase();
      // A false result means that the recovery has taken over, so the later steps, which need the
      // database, must not run. coreReady is set only past this check.
      if (!open || !_mounted) co_return StepOutcome::Stop;
      _state.coreReady = true;
      break;
    }
    case StartupStep::Telemetry: {
      updateStatus(QString::fromUtf16(texts::kServices));
      const qint64 begun = _clock->monotonicMs();
      co_await _services.initTelemetry();
      qInfo().noquote() << "[STARTUP] TrackingService.init" << QStringLiteral("%1ms").arg(_clock->monotonicMs() - begun);
      break;
    }
    case StartupStep::SystemConfig: {
      updateStatus(QString::fromUtf16(texts::kSystemConfig));
      const qint64 begun = _clock->monotonicMs();
      const QMap<QString, QString> config = co_await _services.fetchSystemConfig();
      // A failed fetch arrives as an empty map and is applied like any other, so it does not stop
      // the launch. The logged time covers fetching and applying.
      _services.applySystemConfig(config);
      qInfo().noquote() << "[STARTUP] getConfigMap" << QStringLiteral("%1ms").arg(_clock->monotonicMs() - begun);
      break;
    }
    case StartupStep::Models:
      co_await prepareModels();
      break;
    case StartupStep::GpuSync:
      co_await _services.syncGpuAfterLoad();
      break;
    case StartupStep::Launch:
      if (!_mounted) co_return StepOutcome::Stop;
      recordLaunch();
      navigate();
      break;
  }
  co_return StepOutcome::Next;
}

QCoro::Task<> SplashStartup::prepareModels() {
  // A retry of this step starts the models from nothing.
  if (_modelsAttempted) co_await _services.resetModels();
  _modelsAttempted = true;
  ModelPrepareCallbacks callbacks;
  // The three callbacks keep isDownloading and isLoading from being true together; plain status
  // text clears both and drops the progress text.
  callbacks.onStatus = [this](const QString& text) {
    if (!_mounted) return;
    _state.isDownloading = false;
    _state.isLoading = false;
    _state.progressText.reset();
    _state.status = text;
    redraw();
  };
  callbacks.onDownloadProgress = [this](double progress, const QString& text) {
    if (!_mounted) return;
    _state.isDownloading = true;
    _state.isLoading = false;
    _state.downloadProgress = progress;
    _state.progressText = text;
    _state.status = QString::fromUtf16(texts::kDownloading);
    redraw();
  };
  callbacks.onLoadProgress = [this](double fraction) {
    if (!_mounted) return;
    _state.isLoading = true;
    _state.isDownloading = false;
    _state.loadProgress = fraction;
    _state.progressText = wholePercent(fraction);
    _state.status = QString::fromUtf16(texts::kLoading);
    redraw();
  };
  co_await _services.prepareModels(std::move(callbacks));
}

void SplashStartup::recordLaunch() {
  // Includes the time spent waiting on a failure: started at 1000 ms, failed at Server, retried
  // and launched at 12000 ms gives 11000 ms.
  const qint64 durationMs = _clock->monotonicMs() - _launchStartedMs.value_or(_clock->monotonicMs());
  TrackEventFields fields;
  fields.durationMs = durationMs;
  // hasLaunched must be read before markLaunched below, otherwise the first launch would be
  // reported as a later one.
  fields.eventProps = QJsonObject{{QStringLiteral("launch_duration_ms"), durationMs},
                                  {QStringLiteral("is_first_launch"), !_services.hasLaunched()}};
  _telemetry.track(QStringLiteral("app_launch"), QStringLiteral("app"), fields);
  _services.markLaunched();
  updateStatus(QString::fromUtf16(texts::kReady));
}

void SplashStartup::navigate() {
  if (!_mounted) return;
  if (_services.hasStoredAccount()) _navigator.showHome();
  else _navigator.showLogin();
}

QCoro::Task<> SplashStartup::handleFailure(std::exception_ptr failure) {
  QString message;
  try {
    // Rethrowing is the way to get at the exception object behind the pointer.
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    _services.trackEngineError(error);
    message = formatUserError(error);
  }
  co_await _services.flushGpuReports();
  // The error has been tracked and the reports flushed by now, even without a page; only the
  // display is skipped.
  if (!_mounted) co_return;
  _state.hasError = true;
  _state.isDownloading = false;
  _state.isLoading = false;
  _state.progressText.reset();
  redraw();
  updateStatus(QString::fromUtf16(texts::kFailedPrefix) + message);
}
