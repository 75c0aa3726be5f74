/*
 * Drives one enlargement run as coroutines: start checks the models, enters Running and awaits
 * enlargeAll, then passes the counts to finish or an exception to fail. Each coroutine holds its
 * own pointers to the alive, cancel and stop marks, because the object may be destroyed, or a
 * newer run begun, while it is suspended. cancel puts the state back to Idle at once and leaves
 * the old coroutine to unwind on its own marks.
 */
#include "page/super_resolution/super_resolution_run.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "bridge_client/engine_stream_stop.h"
#include "page/component/model_download/single_model_run_report.h"
#include "service/native/super_resolution_service.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "utils/run_output_paths.h"
#include "service/error_format.h"

namespace {

const QString kModuleCode = QStringLiteral("super_resolution");

// Turns the zero-based index into a place counted from one: index 2 of 5 gives "3/5".
QString placeOf(qsizetype index, qsizetype total) {
  return QStringLiteral("%1/%2").arg(index + 1).arg(total);
}

QString errorText(const std::exception& error) { return errorOwnText(error); }

}  // namespace

SuperResolutionRun::SuperResolutionRun(SuperResolutionRunEnv env)
    : _env(std::move(env)), _stop(std::make_shared<EngineStreamStop>()) {}

// A suspended run co-owns these marks, so it can still read them after the members are gone.
SuperResolutionRun::~SuperResolutionRun() {
  *_alive = false;
  *_cancelRequested = true;
  _stop->stop();
}

QCoro::Task<> SuperResolutionRun::start(QStringList photos, QString destination, int scale) {
  // Finished is refused as well; reopen has to bring back Idle first.
  if (_state != SuperResolutionRunState::Idle) co_return;
  const std::shared_ptr<bool> alive = _alive;
  // Fresh for every run: a cancelled run still waiting for the engine keeps its own, set, marks.
  _cancelRequested = std::make_shared<bool>(false);
  _stop = std::make_shared<EngineStreamStop>();
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  // The state is still Idle during this check, so an incomplete model set leaves nothing to roll
  // back.
  auto checking = _env.modelsComplete();
  const bool complete = co_await checking;
  if (!*alive) co_return;
  if (!complete) {
    _env.infoBar(InfoBarSeverity::Warning, QStringLiteral("提示"), QStringLiteral("请先下载图像超分模型"));
    co_return;
  }
  const std::shared_ptr<AppClock> clock = _env.clock;
  // Taken after the model check: the reported duration includes loading the model but not the
  // check.
  const qint64 startedMs = clock->monotonicMs();
  _env.telemetry.track(QStringLiteral("super_resolution_task_start"), kModuleCode);
  _state = SuperResolutionRunState::Running;
  _env.redraw();
  try {
    auto enlarging = enlargeAll(std::move(photos), std::move(destination), scale);
    const Counts counts = co_await enlarging;
    // A cancelled run ends silently, since cancel has already reset the state and a newer run may
    // own it by now.
    if (*cancelled || !*alive) co_return;
    finish(counts, startedMs);
  } catch (const std::exception& error) {
    // Model loading and folder creation failures arrive here; those of a single photo are caught
    // in enlargeAll.
    if (*alive && !*cancelled) fail(errorText(error), startedMs);
  }
}

QCoro::Task<SuperResolutionRun::Counts> SuperResolutionRun::enlargeAll(QStringList photos, QString destination,
                                                                      int scale) {
  const std::shared_ptr<bool> alive = _alive;
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  const std::shared_ptr<EngineStreamStop> stop = _stop;
  SuperResolutionService& service = _env.service;
  Counts counts;
  auto loading = service.ensureModelLoaded(scale);
  co_await loading;
  // This also covers a destroyed object, because the destructor sets the same mark.
  if (*cancelled) co_return counts;
  if (!QDir().mkpath(destination)) throw std::runtime_error("无法创建导出目录: " + destination.toStdString());
  const QStringList outputs = runOutputPaths(destination, photos);
  const qsizetype total = photos.size();
  for (qsizetype i = 0; i < total && !*cancelled; ++i) {
    _progress = double(i) / double(total);
    _progressText = QStringLiteral("正在处理 (%1)").arg(placeOf(i, total));
    _env.redraw();
    const SuperResolutionProgressCallback onProgress = [this, alive, cancelled, i, total](double fraction, const QString& message) {
      if (!*alive || *cancelled) return;
      // Every photo owns an equal slice of the bar: i = 1 of 4 at fraction 0.5 gives 1.5 / 4 =
      // 0.375. The clamp keeps a fraction outside 0 to 1 from reaching into a neighbouring slice.
      _progress = (double(i) + std::clamp(fraction, 0.0, 1.0)) / double(total);
      if (!message.isEmpty()) _progressText = QStringLiteral("(%1) · %2").arg(placeOf(i, total), message);
      _env.redraw();
    };
    // Copied before the suspension, because the catch block may run when _env no longer exists.
    const std::function<void(const QString&)> debugLog = _env.debugLog;
    try {
      auto enlarging = service.superResolveImage(photos[i], onProgress, outputs[i], scale, stop);
      const std::optional<QString> written = co_await enlarging;
      // An empty result counts neither as a success nor as a failure.
      if (written) ++counts.successes;
    } catch (const std::exception& error) {
      if (debugLog) debugLog(QStringLiteral("处理图片失败: %1, 错误: %2").arg(photos[i], QString::fromUtf8(error.what())));
      ++counts.failures;
    }
    // Must come before the next round, which writes members again.
    if (!*alive) co_return counts;
  }
  co_return counts;
}

void SuperResolutionRun::finish(const Counts& counts, qint64 startedMs) {
  _state = SuperResolutionRunState::Finished;
  _progress = 1;
  _progressText = QStringLiteral("处理完成");
  _env.redraw();
  trackSingleModelRunFinish(_env.telemetry, kModuleCode, _env.clock->monotonicMs() - startedMs);
  const SingleModelRunSummary summary = singleModelRunSummary(QStringLiteral("超分完成"), counts.successes, counts.failures);
  _env.infoBar(summary.severity, summary.title, summary.text);
}

// Ends in Idle, not Finished, so start works again without reopen.
void SuperResolutionRun::fail(const QString& error, qint64 startedMs) {
  trackSingleModelRunFinish(_env.telemetry, kModuleCode, _env.clock->monotonicMs() - startedMs, error);
  _env.infoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("超分失败: ") + error);
  backToIdle();
}

void SuperResolutionRun::cancel() {
  if (_state != SuperResolutionRunState::Running) return;
  *_cancelRequested = true;
  // With the mark already set, a late progress call returns early and cannot overwrite the cleared
  // progress.
  backToIdle();
  _stop->stop();
}

void SuperResolutionRun::reopen() {
  if (_state == SuperResolutionRunState::Finished) backToIdle();
}

void SuperResolutionRun::backToIdle() {
  _state = SuperResolutionRunState::Idle;
  _progress = 0;
  _progressText.clear();
  _env.redraw();
}
