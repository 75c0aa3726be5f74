/*
 * Runs the check as a coroutine: start() tests the models, resets the photos and awaits
 * checkAll(), which loads the model and asks the service about one photo at a time. Results go
 * straight into the page's photo list, and redraw() is called after the changes. The run or a
 * photo can disappear during an await, so shared flags are tested and photos are found again by id
 * afterwards. A failing photo is marked and the loop goes on, while a failed load ends the run
 * through finishFailed().
 */
#include "page/eye_detection/eye_detection_run.h"

#include <optional>
#include <vector>

#include "page/component/model_download/single_model_run_report.h"
#include "service/native/ai_engine_error.h"
#include "service/native/eye_detection_service.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"

namespace {

const QString kEyeModule = QStringLiteral("eye_detection");

QString eyeErrorText(const std::exception& error) { return aiEngineErrorText(error); }

}  // namespace

EyeDetectionRun::EyeDetectionRun(EyeDetectionRunEnv env) : _env(std::move(env)) {}

// The coroutines hold their own copies of these shared flags and can read them after the run is
// gone.
EyeDetectionRun::~EyeDetectionRun() {
  *_alive = false;
  *_cancelRequested = true;
}

QCoro::Task<> EyeDetectionRun::start(EyeClosedStrictness strictness) {
  if (_phase == EyeDetectionPhase::Running) co_return;
  // Copied into the coroutine frame, since `_alive` itself must not be read after an await that
  // the run did not survive.
  const std::shared_ptr<bool> alive = _alive;
  *_cancelRequested = false;
  auto checking = _env.modelsComplete();
  const bool complete = co_await checking;
  if (!*alive) co_return;
  if (!complete) {
    _env.infoBar(InfoBarSeverity::Warning, QStringLiteral("提示"), QStringLiteral("请先下载闭眼检测模型"));
    co_return;
  }
  // Taken after the model files were checked, so the reported duration leaves that check out but
  // includes loading the model.
  const qint64 startedMs = _env.clock->monotonicMs();
  _env.telemetry.track(QStringLiteral("eye_detection_task_start"), kEyeModule);
  _phase = EyeDetectionPhase::Running;
  _progress = 0;
  // Earlier engine results are dropped, while `manualClosed` stays: a user's correction survives a
  // new check. Clearing `unreadable` gives photos that failed before another try.
  for (EyePhotoState& photo : _env.photos) {
    photo.status = EyeStatus::Pending;
    photo.detectedClosed.reset();
    photo.closedRegions.clear();
    photo.unreadable.clear();
  }
  _env.redraw();
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  int total = 0;
  try {
    auto checkingAll = checkAll(eyeClosedThreshold(strictness));
    total = co_await checkingAll;
  } catch (const std::exception& error) {
    if (*alive) finishFailed(error, startedMs);
    co_return;
  }
  // The flag comes before any member is touched. After a cancel the phase and progress are already
  // reset, so no summary follows.
  if (!*alive || *cancelled) co_return;
  _phase = EyeDetectionPhase::Finished;
  _progress = 1;
  trackSingleModelRunFinish(_env.telemetry, kEyeModule, _env.clock->monotonicMs() - startedMs);
  const EyePhotoCounts counts = countEyePhotos(_env.photos);
  _env.redraw();
  // Ten photos with 3 closed and 1 unreadable report 10, 3 and 6, then add the unreadable one and
  // show as a warning.
  QString summary =
      QStringLiteral("检测完成：共 %1 张，闭眼 %2 张，正常 %3 张").arg(total).arg(counts.closed).arg(counts.normal);
  if (counts.unreadable > 0) summary += QStringLiteral("，%1 张无法读取").arg(counts.unreadable);
  _env.infoBar(counts.unreadable > 0 ? InfoBarSeverity::Warning : InfoBarSeverity::Success, QStringLiteral("完成"), summary);
}

QCoro::Task<int> EyeDetectionRun::checkAll(double threshold) {
  const std::shared_ptr<bool> alive = _alive;
  const std::shared_ptr<bool> cancelled = _cancelRequested;
  EyeDetectionService& service = _env.service;
  auto loading = service.ensureModelLoaded();
  co_await loading;
  if (!*alive || *cancelled) co_return 0;
  // Fixed before the loop, so photos appended during the check stay pending.
  const int total = int(_env.photos.size());
  for (int i = 0; i < total && *alive && !*cancelled; ++i) {
    // Path and id are copied because an append during the await can move the vector's entries.
    const QString path = _env.photos[std::size_t(i)].file;
    const int id = _env.photos[std::size_t(i)].id;
    _env.photos[std::size_t(i)].status = EyeStatus::Detecting;
    _env.redraw();
    std::optional<bridge::EyeStateResult> verdict;
    QString failure;
    QString reason;  // what the user reads
    try {
      auto detecting = service.detectEyeState(path, threshold);
      verdict = co_await detecting;
    } catch (const std::exception& error) {
      failure = eyeErrorText(error);
      reason = aiEngineUserMessage(error, {});
    }
    if (!*alive) co_return 0;
    // Logged only after the alive test, because `_env` belongs to the run.
    if (!verdict) _env.debugLog(QStringLiteral("检测失败: ") + path + QStringLiteral(", 错误: ") + failure);
    EyePhotoState* found = findEyePhoto(_env.photos, id);
    if (!found) continue;  // removed after a cancel; the loop stops at its next test
    EyePhotoState& photo = *found;
    photo.status = EyeStatus::Done;
    if (verdict) {
      photo.detectedClosed = verdict->has_closed_eyes;
      photo.closedRegions = verdict->closed_regions;
      photo.imageWidth = int(verdict->image_width);
      photo.imageHeight = int(verdict->image_height);
    } else {
      // The text must not be empty: an empty `unreadable` means the photo was read, and it would
      // then count as normal and be exported.
      photo.unreadable = reason.isEmpty() ? QStringLiteral("无法读取此文件") : reason;
    }
    // A late answer after a cancel must not overwrite the progress that cancel() reset. The third
    // of 8 photos gives 3 / 8 = 0.375; a failed photo moves the progress but leaves the text.
    if (!*cancelled) {
      _progress = double(i + 1) / total;
      if (verdict) _progressText = QStringLiteral("正在检测: (%1/%2)").arg(i + 1).arg(total);
    }
    _env.redraw();
  }
  co_return total;
}

// Does not interrupt the engine: checkAll() sees the flag once its current await returns. Photos
// already Done keep their verdicts.
void EyeDetectionRun::cancel() {
  if (_phase != EyeDetectionPhase::Running) return;
  *_cancelRequested = true;
  _phase = EyeDetectionPhase::Idle;
  _progress = 0;
  _progressText.clear();
  for (EyePhotoState& photo : _env.photos)
    if (photo.status == EyeStatus::Detecting) photo.status = EyeStatus::Pending;
  if (*_alive) _env.redraw();
}

// Called from the catch block in start(), while `error` is still valid. Photos finished before the
// failure keep their results.
void EyeDetectionRun::finishFailed(const std::exception& error, qint64 startedMs) {
  trackSingleModelRunFinish(_env.telemetry, kEyeModule, _env.clock->monotonicMs() - startedMs, eyeErrorText(error));
  _phase = EyeDetectionPhase::Idle;
  _progress = 0;
  _progressText.clear();
  for (EyePhotoState& photo : _env.photos)
    if (photo.status == EyeStatus::Detecting) photo.status = EyeStatus::Pending;
  // Only inference failures go to the separate error hook, which may be unset; the finish
  // telemetry above gets the text of every failure handled here.
  if (isAiEngineInferenceFailed(error) && _env.trackEngineError) _env.trackEngineError(error);
  _env.redraw();
  _env.infoBar(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineUserMessage(error, QStringLiteral("检测失败: ")));
}
