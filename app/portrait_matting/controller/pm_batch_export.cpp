/*
 * Exports a list of photos one after another with their backgrounds cut out, and reports progress,
 * outcome and telemetry. startExport checks the models, asks for a folder and hands over to start,
 * which checks again, loads the model and loops over the photos. Both work on a shared Run that
 * outlives the exporter, and they look at its flags after waiting, because cancel or the
 * destructor may have run meanwhile. A photo's failure is counted and the loop goes on; a failure
 * outside a photo ends the whole run.
 */
#include "portrait_matting/controller/pm_batch_export.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

#include "portrait_matting/service/pm_log.h"
#include "portrait_matting/service/pm_export_values.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "service/tracking/app_telemetry.h"
#include "service/error_format.h"

namespace {

const QString kModuleCode = QStringLiteral("portrait_matting");
const QString kTaskStart = QStringLiteral("portrait_matting_task_start");
const QString kTaskFinish = QStringLiteral("portrait_matting_task_finish");
const QString kModelsMissing = QStringLiteral("请先下载人像抠图模型");

}  // namespace

// What a run keeps; the run's coroutine holds it, so a page that goes mid-run leaves nothing dangling.
struct PmBatchExport::Run {
  State state = State::Idle;
  bool alive = true;  // cleared when the exporter goes
  bool cancelRequested = false;
  // True from beginProgress until endProgress, so that the overlay is ended once, whichever of
  // cancel, the destructor or the run gets there first.
  bool overlayHeld = false;

  bool stopped() const { return !alive || cancelRequested; }
  QString outputDir;
};

PmBatchExport::PmBatchExport(PmBatchExportDeps deps) : _deps(std::move(deps)), _run(std::make_shared<Run>()) {}

// The overlay is released separately because cancel does nothing unless the state is Running:
// while the folder opens after a finished run, the state is Finished but the overlay is still up.
PmBatchExport::~PmBatchExport() {
  cancel();
  releaseOverlay(*_run);
  _run->alive = false;
}

void PmBatchExport::releaseOverlay(Run& run) {
  if (!run.overlayHeld) return;
  // Cleared before the view is called, so a call back into this method does nothing.
  run.overlayHeld = false;
  _deps.view.endProgress();
}

PmBatchExport::State PmBatchExport::state() const { return _run->state; }

QString PmBatchExport::outputDir() const { return _run->outputDir; }

// False means either that models are missing, which the user is told, or that the run was stopped,
// which passes silently.
QCoro::Task<bool> PmBatchExport::modelsComplete() {
  // The coroutine's own reference: after a wait the exporter may be gone, so the flags are read
  // through this and not through _run.
  const std::shared_ptr<Run> run = _run;
  auto checking = _deps.matting.checkPortraitMattingModels();
  const ModelCheckResult result = co_await checking;
  if (run->stopped()) co_return false;
  if (!result.allPresent()) {
    _deps.view.showInfoBar(PmDetailView::Severity::Warning, QStringLiteral("提示"), kModelsMissing);
    co_return false;
  }
  co_return true;
}

QCoro::Task<> PmBatchExport::startExport() {
  if (_deps.sources().photos.empty() || _run->state == State::Running || _deps.sheetExportRunning()) co_return;
  const std::shared_ptr<Run> run = _run;
  auto checking = modelsComplete();
  // Checked before the folder is asked for, so nobody picks a folder for an export that cannot
  // start.
  if (!co_await checking) co_return;
  if (!_deps.pickFolder) co_return;
  auto picking = _deps.pickFolder();
  const std::optional<QString> picked = co_await picking;
  if (run->stopped() || !picked || picked->isEmpty()) co_return;
  run->outputDir = QDir(*picked).filePath(QString::fromUtf8(kOutputFolderName));
  auto running = start(run->outputDir);
  co_await running;
}

QCoro::Task<> PmBatchExport::start(QString outputDir) {
  const std::shared_ptr<Run> run = _run;
  run->cancelRequested = false;
  auto checking = modelsComplete();
  if (!co_await checking) co_return;
  // Asked for once, so the total and the loop work from the same list even if the page's photos
  // change during the run.
  const PmExportSources sources = _deps.sources();
  const int total = static_cast<int>(sources.photos.size());
  run->outputDir = outputDir;
  QElapsedTimer runClock;
  runClock.start();
  _deps.telemetry.track(kTaskStart, kModuleCode);
  run->state = State::Running;
  _deps.view.stateChanged();
  const std::function<void(int, int)> progress = _deps.view.beginProgress(QStringLiteral("已导出"));
  run->overlayHeld = true;
  progress(0, total);

  int processed = 0;
  int successes = 0;
  int outOfMemory = 0;
  int otherFailures = 0;
  std::optional<QString> taskFailure;
  // This outer try takes failures of the model load and the output folder; the inner one takes
  // those of a single photo.
  try {
    QElapsedTimer loadClock;
    loadClock.start();
    auto loading = _deps.matting.ensureModelLoaded();
    co_await loading;
    if (run->stopped()) {
      releaseOverlay(*run);
      co_return;
    }
    pmLog(QStringLiteral(" 模型就绪: %1ms").arg(loadClock.elapsed()));
    if (!QDir().mkpath(outputDir)) throw std::runtime_error("无法创建导出文件夹: " + outputDir.toStdString());

    QStringList sourcePaths;
    for (const PmImage& photo : sources.photos) sourcePaths << photo.path;
    PmRunFileNames names(outputDir, sourcePaths);
    for (const PmImage& photo : sources.photos) {
      if (run->stopped()) break;
      const PortraitMattingBackgroundPreset& preset = pmBackgroundPresetAt(photo.backgroundIndex);
      const QString name = names.claim(pmMattingOutputFileName(photo.path, preset), photo.id);
      // Counted before the work, so failed photos move the progress on as well: with three photos
      // and the second failing, it still shows 1, 2, 3 of 3.
      ++processed;
      QElapsedTimer photoClock;
      photoClock.start();
      std::optional<QString> photoFailure;
      try {
        auto sizing = _deps.matting.getImageDimensions(photo.path);
        const bridge::ImageDimensions size = co_await sizing;
        // Leaves the photo loop, not just the try, before _deps is used again.
        if (run->stopped()) break;
        std::optional<QSizeF> previewSize;
        if (const auto found = sources.previewSizes.find(photo.id); found != sources.previewSizes.end()) {
          previewSize = found->second;
        }
        const PmExportValues values =
            pmExportValuesFor(photo, sources.specs, QSizeF(size.width, size.height), previewSize);
        auto matting = _deps.matting.portraitMattingImage(photo.path, QDir(outputDir).filePath(name),
                                                          values.edgeAdjust, values.crop, values.placement,
                                                          values.background, values.dpi);
        co_await matting;
        pmLog(QStringLiteral(" 导出 [%1/%2] %3: %4ms")
                .arg(processed)
                .arg(total)
                .arg(QFileInfo(photo.path).fileName())
                .arg(photoClock.elapsed()));
        ++successes;
      } catch (const std::exception& error) {
        photoFailure = errorOwnText(error);
      }
      if (photoFailure) {
        const QString& error = *photoFailure;
        // Memory failures are counted apart because the closing message takes the two counts
        // separately.
        if (PortraitMattingService::isInsufficientMemoryError(error)) {
          ++outOfMemory;
        } else {
          ++otherFailures;
        }
        pmLog(QStringLiteral(" 处理图片失败: %1, 错误: %2").arg(photo.path, error));
      }
      // Tested before reporting, since by now the overlay behind the progress callback may have
      // been ended.
      if (run->stopped()) break;
      progress(processed, total);
    }
  } catch (const std::exception& error) {
    taskFailure = errorOwnText(error);
  }
  // A stopped run ends here without a finish event, an info bar or an opened folder.
  if (run->stopped()) {
    releaseOverlay(*run);
    co_return;
  }
  if (taskFailure) {
    finishFailed(run, *taskFailure, runClock.elapsed());
    releaseOverlay(*run);
    co_return;
  }

  const qint64 elapsed = runClock.elapsed();
  // The average spreads the whole run's time, model load and failed photos included, over the
  // successes: 1000 ms for 3 gives 333. Without any success it is 0, which avoids dividing by
  // zero.
  const qint64 average = successes > 0 ? std::llround(double(elapsed) / successes) : 0;
  pmLog(QStringLiteral(" 批量导出完成: 成功=%1 失败=%2 总耗时=%3ms 平均=%4ms/张")
          .arg(successes)
          .arg(outOfMemory + otherFailures)
          .arg(elapsed)
          .arg(average));
  const bool mounted = _deps.view.isMounted();
  if (mounted) {
    run->state = State::Finished;
    _deps.view.stateChanged();
  }
  TrackEventFields finished;
  // The run reached its end, so the result is 1 even if photos failed; the info bar below shows
  // that as a warning.
  finished.result = 1;
  finished.durationMs = elapsed;
  _deps.telemetry.track(kTaskFinish, kModuleCode, finished);
  const bool failed = outOfMemory + otherFailures > 0;
  _deps.view.showInfoBar(failed ? PmDetailView::Severity::Warning : PmDetailView::Severity::Success,
                         failed ? QStringLiteral("完成") : QStringLiteral("成功"),
                         PortraitMattingService::buildBatchInfoBarMessage(outOfMemory, otherFailures, successes));
  if (successes > 0 && _deps.openFolder) {
    auto opening = _deps.openFolder(outputDir);
    co_await opening;
  }
  // The exporter may have gone while the folder opened; its destructor has then already released
  // the overlay.
  if (run->alive) releaseOverlay(*run);
}

// The event is sent before the view is tested, so a failure is recorded even when the page is no
// longer mounted.
void PmBatchExport::finishFailed(const std::shared_ptr<Run>& run, const QString& error, qint64 elapsedMs) {
  TrackEventFields failed;
  failed.result = 0;
  failed.durationMs = elapsedMs;
  failed.errorMsg = error.left(kTelemetryErrorLimit);
  _deps.telemetry.track(kTaskFinish, kModuleCode, failed);
  if (!_deps.view.isMounted()) return;
  _deps.view.showInfoBar(PmDetailView::Severity::Error, QStringLiteral("错误"), QStringLiteral("抠图失败: ") + error);
  run->state = State::Idle;
  _deps.view.stateChanged();
}

// Does not interrupt the photo being made: the overlay closes at once, and the loop ends at its
// next check of the flag.
void PmBatchExport::cancel() {
  if (_run->state != State::Running) return;
  _run->cancelRequested = true;
  releaseOverlay(*_run);
  if (_deps.view.isMounted()) {
    _run->state = State::Idle;
    _deps.view.stateChanged();
  }
}
