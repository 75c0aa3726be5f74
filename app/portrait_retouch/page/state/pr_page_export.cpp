// The page state's export: the photos of a scope rendered at full size with their saved state and crop,
// one after the other, with progress events, cancellation between photos and a closing message.
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QVariant>

#include <stdexcept>

#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "service/native/ai_engine_error.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_file_system.h"
#include "utils/photo_failures.h"
#include "service/error_format.h"

namespace {

// A job with an empty callback counts as not cancelled; calling an empty std::function would
// throw.
bool isCancelled(const PrExportJob& job) { return job.isCancelled && job.isCancelled(); }

const QString kModuleCode = QStringLiteral("portrait_retouch");
// Counted in QString's UTF-16 units; it shortens the telemetry text alone, the info bar shows the
// error in full.
constexpr qsizetype kTelemetryErrorLength = 200;

}  // namespace

// Works through a guarded pointer because a photo can fail after the page is gone. The line then
// goes to qDebug, as it does when no debugLog hook is set.
void PrPageState::_logFailure(const QPointer<PrPageState>& self, const QString& line) {
  if (self && self->_deps.debugLog) {
    self->_deps.debugLog(line);
  } else {
    qDebug().noquote() << line;
  }
}

std::vector<int> PrPageState::indicesForExportScope(PrExportScope scope) const {
  return prIndicesForExportScope(scope, PrExportScopeInputs{.photos = _photos,
                                                            .currentIndex = _currentIndex,
                                                            .selectedIndices = _selectedIndices,
                                                            .editedImageIds = _editedImageIds});
}

QCoro::Task<> PrPageState::prepareExportMemory() {
  _deps.events.emit(QString::fromLatin1(kPrExportMemoryPrepare));
  // Taken before the first wait: the page may be gone when the engine answers.
  PrRetouchingService* retouch = _deps.retouch;
  // Copied out of _deps, so the callable stays alive for its own task even when the page is
  // destroyed during the wait.
  const std::function<QCoro::Task<>()> trim = _deps.trimEngineMemory;
  if (retouch) co_await retouch->releaseAllPreviewSessions();
  if (trim) co_await trim();
}

void PrPageState::_publishExportProgress(double progress, const QString& message, bool isRunning) {
  _deps.events.emit(QString::fromLatin1(kPrExportProgress),
                    QVariant::fromValue(PrExportProgressEvent{.progress = progress, .message = message, .isRunning = isRunning}));
}

// After dispose there is nothing to do: it has cleared the flag itself, and a closed page should
// not emit changed().
void PrPageState::_clearExporting() {
  if (_mounted) setExporting(false);
}

// startedMs has to come from monotonicMs, as the duration is the difference of two readings of
// that clock. Callers pass result 1 for an export that ran to its end, even with failed photos,
// and 0 for one ended by an exception. Empty counts leave eventProps unset.
void PrPageState::_finishExportTelemetry(qint64 startedMs, int result, std::optional<QString> error, QJsonObject counts) {
  if (!_deps.telemetry) return;
  TrackEventFields fields;
  fields.result = result;
  fields.durationMs = _deps.clock->monotonicMs() - startedMs;
  fields.errorMsg = std::move(error);
  if (!counts.isEmpty()) fields.eventProps = std::move(counts);
  _deps.telemetry->track(QStringLiteral("portrait_retouch_task_finish"), kModuleCode, fields);
}

// Runs _exportPhotos and turns what it throws into telemetry, an error bar and a closing event.
// True means the loop reached the end, even if single photos failed; cancellation, an exception or
// a destroyed page give false.
QCoro::Task<bool> PrPageState::doExport(PrExportJob job) {
  QPointer<PrPageState> self(this);
  if (_mounted) setExporting(true);
  _publishExportProgress(0, QStringLiteral("准备开始..."), true);
  const qint64 started = _deps.clock->monotonicMs();
  if (_deps.telemetry) _deps.telemetry->track(QStringLiteral("portrait_retouch_task_start"), kModuleCode);
  QString failure;
  try {
    const bool finished = co_await _exportPhotos(job, started);
    co_return finished;
  } catch (const std::exception& e) {
    failure = errorOwnText(e);
  }
  if (!self) co_return false;
  _finishExportTelemetry(started, 0, failure.left(kTelemetryErrorLength), {});
  if (_mounted) {
    _info(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("失败: ") + failure);
    _clearExporting();
  }
  _publishExportProgress(0, QStringLiteral("处理失败"), false);
  co_return false;
}

QCoro::Task<bool> PrPageState::_exportPhotos(const PrExportJob& job, qint64 startedMs) {
  QPointer<PrPageState> self(this);
  if (isCancelled(job)) {
    _clearExporting();
    co_return false;
  }
  // Thrown so that it ends in doExport's failure path.
  if (!_deps.retouch) throw std::runtime_error("没有可用的初修引擎");
  co_await prepareExportMemory();
  if (!self) co_return false;
  // The photos are copied, since a reload can replace _photos while the export waits and indices
  // would then point at other rows.
  std::vector<PrImage> targets;
  for (const int index : indicesForExportScope(job.scope)) targets.push_back(_photos[static_cast<std::size_t>(index)]);
  const int count = static_cast<int>(targets.size());
  if (AppFsResult<void> made = AppFileSystem::current().createDirectories(job.outputFolder); !made) {
    throw AppFileSystemException(made.error());
  }
  PrExportPathNamer namer(job.outputFolder, _photos);
  int ok = 0;
  std::vector<PhotoFailure> failures;
  // Cancellation is looked at before each photo; one already handed to the engine is finished
  // first.
  for (int i = 0; i < count && !isCancelled(job); ++i) {
    const PrImage& photo = targets[static_cast<std::size_t>(i)];
    const QString outputPath = namer.take(photo.path);
    // The share counts the photos before this one, while the text counts from one: the third of
    // four reports 0.5 and "(3/4)".
    _publishExportProgress(static_cast<double>(i) / count, QStringLiteral("正在处理: (%1/%2)").arg(i + 1).arg(count), true);
    const std::optional<QString> failure = co_await _exportOne(photo, outputPath, job);
    if (!self) co_return false;
    if (failure) {
      failures.push_back(PhotoFailure{.path = photo.path, .reason = *failure});
    } else {
      ++ok;
    }
  }
  const int failed = static_cast<int>(failures.size());
  // Asked again after the loop, so a cancel that arrives during the last photo still ends as
  // cancelled. Failed photos count as handled: one success and one failure out of five give 0.4.
  // The count check keeps an empty scope from dividing by zero.
  if (isCancelled(job)) {
    _publishExportProgress(count > 0 ? static_cast<double>(ok + failed) / count : 0, QStringLiteral("已取消"), false);
    _clearExporting();
    co_return false;
  }
  _clearExporting();
  _publishExportProgress(1, QStringLiteral("处理完成"), false);
  if (failed == 0) {
    _info(InfoBarSeverity::Success, QStringLiteral("成功"), QStringLiteral("已完成：成功处理 %1 张照片").arg(ok));
  } else {
    _info(InfoBarSeverity::Warning, QStringLiteral("完成"),
          QStringLiteral("已完成：成功 %1 张，失败 %2 张\n").arg(ok).arg(failed) + photoFailureLines(failures));
  }
  _finishExportTelemetry(startedMs, 1, std::nullopt, QJsonObject{{QStringLiteral("input_count"), count}, {QStringLiteral("output_count"), ok}});
  co_return true;
}

// Returns nothing on success and the error text on failure, so one bad photo does not stop the
// loop. The arguments are references into the callers' frames, so this task must be awaited and
// not started on its own.
QCoro::Task<std::optional<QString>> PrPageState::_exportOne(const PrImage& photo, const QString& outputPath,
                                                           const PrExportJob& job) {
  QPointer<PrPageState> self(this);
  PrRetouchingService* retouch = _deps.retouch;
  QString failure;
  try {
    // The saved sidecar is what gets rendered, not _adjustState, which belongs to the current
    // photo alone.
    const PrAdjustStatePtr state = co_await _loadSidecar(photo.id);
    co_await retouch->retouchPortraitImage(photo.path, outputPath, PrRetouchParams::fromState(*state), prEngineCrop(*state),
                                           static_cast<std::uint32_t>(job.size), static_cast<std::uint32_t>(job.quality));
    co_return std::nullopt;
  } catch (const std::exception& e) {
    failure = aiEngineErrorText(e);
  }
  _logFailure(self, QStringLiteral("处理照片失败: ") + photo.path + QStringLiteral(", 错误: ") + failure);
  co_return failure;
}
