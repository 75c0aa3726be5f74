/*
 * Runs one export as a coroutine on top of the restoration service and shows its course through
 * the callbacks in the environment. start() checks the models, marks the run as running and awaits
 * restoreAll(), whose outcome goes to finish() and whose exception goes to fail(). The coroutines
 * share two heap flags with the object, one for its life and one for cancelling, and read them
 * after a suspension before touching members. A photo that fails is only counted, while a failed
 * model load or folder creation ends the whole export.
 */
#include "page/face_restoration/face_restoration_run.h"

#include <QDir>

#include <exception>
#include <stdexcept>

#include "page/component/model_download/single_model_run_report.h"
#include "service/native/face_restoration_service.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "utils/run_output_paths.h"
#include "service/error_format.h"

namespace {

const QString kModuleCode = QStringLiteral("face_restoration");
const QString kModelsMissing = QStringLiteral("请先下载人脸超清模型");

QString errorText(const std::exception& error) { return errorOwnText(error); }

}  // namespace

FaceRestorationRun::FaceRestorationRun(FaceRestorationRunEnv env) : _env(std::move(env)) {}

// The coroutines hold their own references to both flags, so they can still read them once this
// object is gone.
FaceRestorationRun::~FaceRestorationRun() {
  *_alive = false;
  *_cancelRequested = true;
}

QCoro::Task<> FaceRestorationRun::start(QStringList photos, QString outputFolder, FaceRestorationOptions options) {
  if (_state == FaceRestorationRunState::Running || photos.isEmpty()) co_return;
  const std::shared_ptr<bool> alive = _alive;
  *_cancelRequested = false;
  // The state is still idle during this check, so cancel() does nothing until the check has
  // passed.
  auto checking = _env.modelsComplete(options.pasteByFaceShape);
  const bool complete = co_await checking;
  if (!*alive) co_return;
  if (!complete) {
    _env.infoBar(InfoBarSeverity::Warning, QStringLiteral("提示"), kModelsMissing);
    co_return;
  }
  const qint64 startedMs = _env.clock->monotonicMs();
  _env.telemetry.track(QStringLiteral("face_restoration_task_start"), kModuleCode);
  _state = FaceRestorationRunState::Running;
  _env.redraw();
  const std::function<void(int, int)> report = _env.showProgress(QStringLiteral("已导出"));
  report(0, int(photos.size()));
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  // Copied out of the environment because the overlay must be released even when the run was
  // destroyed during the await.
  const std::function<void()> release = _env.releaseProgress;
  try {
    auto restoring = restoreAll(std::move(photos), std::move(outputFolder), options, report);
    const Outcome outcome = co_await restoring;
    if (!*alive || *cancelled) {
      release();
      co_return;
    }
    finish(outcome, startedMs);
  } catch (const std::exception& error) {
    // An error that arrives after a cancel or after destruction is dropped, since cancel() has
    // already put the page back to idle.
    if (*alive && !*cancelled) fail(errorText(error), startedMs);
  }
  release();
}

QCoro::Task<FaceRestorationRun::Outcome> FaceRestorationRun::restoreAll(QStringList photos, QString outputFolder,
                                                                        FaceRestorationOptions options,
                                                                        std::function<void(int, int)> report) {
  const std::shared_ptr<bool> alive = _alive;
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  // Service and log callback are taken before the first await; from there on the loop reads no
  // member, so it survives the object's destruction.
  FaceRestorationService& service = _env.service;
  const std::function<void(const QString&)> debugLog = _env.debugLog;
  Outcome outcome;
  auto loading = service.ensureModelLoaded(options.pasteByFaceShape);
  co_await loading;
  // The destructor sets this flag too, so one test covers both a cancel and a destroyed run.
  if (*cancelled) co_return outcome;
  // mkpath also succeeds for a folder that already exists. The throw leaves restoreAll() and
  // reaches fail() through the catch in start().
  if (!QDir().mkpath(outputFolder)) throw std::runtime_error("无法创建导出目录: " + outputFolder.toStdString());
  const QStringList outputs = runOutputPaths(outputFolder, photos);
  const int total = int(photos.size());
  for (int j = 0; j < total && !*cancelled; ++j) {
    try {
      auto restoring =
          service.restoreFaceImage(photos[j], options.onlyCenterFace, outputs[j], options.pasteByFaceShape, options.fidelity);
      co_await restoring;
      // The old count is compared, so only the first success stores its path: if photo 0 fails and
      // photo 1 succeeds, firstWritten is outputs[1].
      if (outcome.successes++ == 0) outcome.firstWritten = outputs[j];
    } catch (const std::exception& error) {
      if (debugLog) debugLog(QStringLiteral("处理图片失败: %1, 错误: %2").arg(photos[j], QString::fromUtf8(error.what())));
      ++outcome.failures;
    }
    if (!*alive) co_return outcome;
    // Failed photos count as done as well, so the overlay reaches the total even when some could
    // not be restored.
    report(j + 1, total);
  }
  co_return outcome;
}

// Reached even when every photo failed: the state is then still Finished, the summary carries the
// counts, and nothing is revealed because firstWritten is empty.
void FaceRestorationRun::finish(const Outcome& outcome, qint64 startedMs) {
  _state = FaceRestorationRunState::Finished;
  _env.redraw();
  trackSingleModelRunFinish(_env.telemetry, kModuleCode, _env.clock->monotonicMs() - startedMs);
  const SingleModelRunSummary summary = singleModelRunSummary(QStringLiteral("超清完成"), outcome.successes, outcome.failures);
  _env.infoBar(summary.severity, summary.title, summary.text);
  if (outcome.successes > 0 && _env.revealFile) _env.revealFile(outcome.firstWritten);
}

void FaceRestorationRun::fail(const QString& error, qint64 startedMs) {
  trackSingleModelRunFinish(_env.telemetry, kModuleCode, _env.clock->monotonicMs() - startedMs, error);
  _env.infoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("超清失败: ") + error);
  _state = FaceRestorationRunState::Idle;
  _env.redraw();
}

// The awaiting coroutine notices the flag later and releases the overlay a second time, which the
// environment allows.
void FaceRestorationRun::cancel() {
  if (_state != FaceRestorationRunState::Running) return;
  *_cancelRequested = true;
  _env.releaseProgress();
  _state = FaceRestorationRunState::Idle;
  _env.redraw();
}
