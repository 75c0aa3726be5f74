// The repair runs and the export of the inpaint editor: which photos have a mask and are pending, the
// engine's strokes, the single repair of the current photo, the batch of every pending photo and the export
// of every repaired photo at full resolution.
#include <QDebug>
#include <QDir>

#include <exception>

#include "inpaint/controller/ip_export_names.h"
#include "inpaint/controller/ip_detail_progress_hold.h"
#include "inpaint/controller/ip_edit_writes.h"
#include "inpaint/controller/ip_project_detail_state.h"
#include "inpaint/data/ip_edit_store.h"
#include "inpaint/data/ip_engine_strokes.h"
#include "inpaint/data/ip_packed_preview.h"
#include "inpaint/service/inpaint_service.h"
#include "service/native/ai_engine_error.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_file_system.h"
#include "utils/photo_failures.h"

namespace {

const QString kModuleCode = QStringLiteral("inpaint");

bool paints(const IpStroke& stroke) { return !stroke.isErase; }

QString runFailureText(const std::exception& error) { return aiEngineErrorText(error); }

// Takes its arguments by value, so they live in this coroutine's frame until the write ends. The
// service is passed as a plain pointer and must outlive the write.
QCoro::Task<> encodePreview(InpaintService* service, QByteArray rgba, int width, int height, QString path) {
  auto saving = service->savePreviewRgba(std::move(rgba), width, height, std::move(path));
  co_await saving;
}

}  // namespace

// Reads members, so after a wait callers test the alive flag first, as in *alive &&
// runContinues().
bool IpProjectDetailState::runContinues() const { return !_cancelRequested && _view->isMounted(); }

// Compares counts: with 3 confirmed strokes, 2 or 4 committed ones make the preview stale. An
// unpainted photo has 0 of both and counts as up to date, which is why imageNeedsInpaint also asks
// for a mask.
bool IpProjectDetailState::previewUpToDateFor(const IpImageEditState& state) const {
  if (&state == current() && _currentStroke) return false;
  return state.confirmedStrokeCount == int(state.strokes.size());
}

bool IpProjectDetailState::previewCacheValidFor(const IpImageEditState& state) const {
  // Without hasEdits an unpainted photo would pass for one with a repaired preview.
  return previewUpToDateFor(state) && state.hasEdits;
}

// One painting stroke is enough, even if erase strokes lie over it; erase strokes alone make no
// mask. The stroke being drawn counts once it has a point.
bool IpProjectDetailState::hasMaskForImage(const IpImageEditState& state) const {
  if (std::ranges::any_of(state.strokes, paints)) return true;
  return &state == current() && _currentStroke && paints(*_currentStroke) && !_currentStroke->points.empty();
}

bool IpProjectDetailState::hasMask() const {
  const IpImageEditState* photo = current();
  return photo && hasMaskForImage(*photo);
}

bool IpProjectDetailState::imageNeedsInpaint(const IpImageEditState& state) const {
  return hasMaskForImage(state) && !previewUpToDateFor(state);
}

int IpProjectDetailState::countPhotosPendingInpaint() const {
  return int(std::ranges::count_if(_images, [this](const IpImageEditState& photo) { return imageNeedsInpaint(photo); }));
}

bool IpProjectDetailState::canRunSingleInpaint() const {
  if (_isRepairing || _isBatchRepairing) return false;
  const IpImageEditState* photo = current();
  if (!photo || !hasMaskForImage(*photo)) return false;
  // 2 of 2 strokes confirmed leaves nothing to do, unless another is being drawn.
  return !(photo->confirmedStrokeCount == int(photo->strokes.size()) && !_currentStroke);
}

bool IpProjectDetailState::canRunBatchInpaint() const {
  return _modelReady && !anyRunActive() && countPhotosPendingInpaint() > 0;
}

bool IpProjectDetailState::canExport() const {
  // A photo counts once it has a result, even with newer strokes its preview lacks, because the
  // export repairs anew from the strokes.
  return !anyRunActive() && std::ranges::any_of(_images, &IpImageEditState::hasEdits);
}

// The stroke being drawn goes last, as the newest, and erase strokes are passed on too. The
// conversion needs the photo's pixel size, so the batch and the export measure a photo before they
// call this.
std::vector<bridge::InpaintStroke> IpProjectDetailState::buildEngineStrokesFor(const IpImageEditState& state) const {
  std::vector<IpStroke> strokes = state.strokes;
  if (&state == current() && _currentStroke && !_currentStroke->points.empty()) strokes.push_back(*_currentStroke);
  return ipEngineStrokes(strokes, _view->devicePixelRatio(), state.pixelWidth, state.pixelHeight);
}

// ---- the single repair ----

QCoro::Task<> IpProjectDetailState::runInpaint() {
  // The copied flag outlives this object, so it can still be read after a wait when the object
  // itself may be gone. Test it before touching a member again.
  const std::shared_ptr<bool> alive = _alive;
  const IpImageEditState* photo = current();
  if (!_modelReady || !photo || !hasMask()) co_return;
  // The run stays with this photo when the user switches meanwhile.
  const std::int64_t id = photo->imageId;
  const QString path = photo->path;
  _cancelRequested = false;
  _isRepairing = true;
  changed();
  std::optional<QString> failure;
  try {
    auto loading = _deps.service.ensureModelLoaded();
    co_await loading;
    // Looked up again by id, since a pointer into _images need not survive the wait. Strokes drawn
    // while the model loaded thus become part of the repair.
    const IpImageEditState* target = *alive && !_cancelRequested && _view->isMounted() ? find(id) : nullptr;
    if (target) {
      auto repairing = _deps.service.inpaintPreview(path, buildEngineStrokesFor(*target));
      QByteArray bytes = co_await repairing;
      if (*alive && !_cancelRequested && _view->isMounted()) {
        auto applying = applyPreviewFromBytes(id, std::move(bytes));
        const bool applied = co_await applying;
        // applyPreviewFromBytes also returns false after a cancel, which is no error to show.
        if (*alive && !applied && !_cancelRequested) failure = QStringLiteral("预览数据无效");
      }
    }
  } catch (const std::exception& error) {
    failure = runFailureText(error);
  }
  if (!*alive || !_view->isMounted()) co_return;
  if (failure) _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("修复失败"), *failure);
  _isRepairing = false;
  changed();
}

// Puts a finished repair into the photo and the cache, then onto disk. False means the photo was
// left unchanged, for instance because the bytes did not parse or the run was cancelled. A save
// that fails with a std::exception still gives true, as the repair is already in memory.
QCoro::Task<bool> IpProjectDetailState::applyPreviewFromBytes(std::int64_t imageId, QByteArray bytes) {
  const std::shared_ptr<bool> alive = _alive;
  std::optional<IpPackedPreview> packed = parseIpPackedPreview(bytes);
  if (!packed) co_return false;
  const int width = int(packed->width);
  const int height = int(packed->height);
  // QImage does not own a buffer it is given; copy() makes an image with its own pixels, which can
  // stay in the cache after packed is gone. At 4 bytes per pixel, a width of 100 makes a stride of
  // 400.
  QImage image = QImage(reinterpret_cast<const uchar*>(packed->rgba.constData()), width, height, width * 4,
                        QImage::Format_RGBA8888)
                     .copy();
  IpImageEditState* photo = find(imageId);
  if (_cancelRequested || !_view->isMounted() || !photo || image.isNull()) co_return false;
  photo->confirmedStrokeCount = int(photo->strokes.size());
  photo->hasEdits = true;
  // Taken before the first wait, so strokes drawn during the saves do not get into this stroke
  // file.
  IpImageEditData data = editDataFromState(*photo, _view->devicePixelRatio());
  storeCachedPreview(imageId, IpCachedPreview{.image = image, .rgba = packed->rgba, .width = width, .height = height});
  const QString folder = _deps.project.path;
  InpaintService* service = &_deps.service;
  try {
    auto savingPreview = IpEditStore::savePreviewFromRgba(
        folder, imageId, packed->rgba, width, height, [service](QByteArray rgba, int w, int h, QString path) {
          return encodePreview(service, std::move(rgba), w, h, std::move(path));
        });
    co_await savingPreview;
    // The last argument is false because the preview file just written belongs to these strokes
    // and must stay.
    auto savingEdits = IpEditWrites::write(_writes, folder, imageId, std::move(data), false);
    co_await savingEdits;
  } catch (const std::exception& error) {
    // The repair stays applied in memory; the photo's next save writes its stroke file.
    qDebug().noquote() << QStringLiteral("保存预览缓存失败: %1").arg(runFailureText(error));
  }
  co_return true;
}

// ---- the batch ----

QCoro::Task<> IpProjectDetailState::onBatchRepairPressed() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_modelReady || anyRunActive()) co_return;
  // This count serves the question alone; runBatchInpaint gathers its own list, as strokes may
  // change while the dialog is open.
  const int pending = countPhotosPendingInpaint();
  if (pending == 0) {
    warn(QStringLiteral("暂无待批量修复的照片，请先涂抹新区域"));
    co_return;
  }
  auto asking = _view->confirm(QStringLiteral("批量修复"),
                               QStringLiteral("当前有 %1 张照片存在待修复的涂抹，确认后将依次修复。").arg(pending));
  const bool confirmed = co_await asking;
  if (*alive && confirmed) spawn(runBatchInpaint());
}

QCoro::Task<> IpProjectDetailState::runBatchInpaint() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_modelReady || !_view->isMounted()) co_return;
  // Must come before the photos are gathered: a stroke left open would keep previewUpToDateFor
  // false for the current photo even after its repair.
  commitCurrentStrokeIfAny();
  // Ids and paths are kept as values, in step with each other, because pointers into _images need
  // not survive the waits of the loop.
  std::vector<std::int64_t> batch;
  std::vector<QString> paths;
  for (const IpImageEditState& photo : _images) {
    if (!imageNeedsInpaint(photo)) continue;
    batch.push_back(photo.imageId);
    paths.push_back(photo.path);
  }
  const int total = int(batch.size());
  if (total == 0) {
    warn(QStringLiteral("没有待修复的照片"));
    co_return;
  }
  _cancelRequested = false;
  _isBatchRepairing = true;
  changed();
  // Its destructor gives the overlay back whichever way the coroutine leaves, the early return
  // below included.
  ProgressHold hold;
  hold.begin(*this, QStringLiteral("批量修复"));
  std::optional<QString> failure;
  int failures = 0;
  try {
    auto loading = _deps.service.ensureModelLoaded();
    co_await loading;
    if ((*alive && runContinues())) {
      hold.progress(0, total);
      for (int i = 0; i < total && (*alive && runContinues()); ++i) {
        auto measuring = ensureDimensionsForImage(batch[std::size_t(i)]);
        // A photo that cannot be measured counts as failed but still moves the progress on, so the
        // overlay can reach the total.
        if (!co_await measuring) {
          ++failures;
          hold.progress(i + 1, total);
          continue;
        }
        if (!(*alive && runContinues())) break;
        const IpImageEditState* photo = find(batch[std::size_t(i)]);
        if (!photo) {
          ++failures;
          hold.progress(i + 1, total);
          continue;
        }
        // This inner try confines an error to its photo; an exception from loading the model or
        // from measuring ends the batch in the outer catch.
        try {
          auto repairing = _deps.service.inpaintPreview(paths[std::size_t(i)], buildEngineStrokesFor(*photo));
          QByteArray bytes = co_await repairing;
          if (!(*alive && runContinues())) break;
          auto applying = applyPreviewFromBytes(batch[std::size_t(i)], std::move(bytes));
          if (!co_await applying) ++failures;
          if (*alive && _view->isMounted()) changed();
        } catch (const std::exception& error) {
          qDebug().noquote() << QStringLiteral("批量修复失败: %1, %2").arg(paths[std::size_t(i)], runFailureText(error));
          ++failures;
        }
        hold.progress(i + 1, total);
      }
    }
  } catch (const std::exception& error) {
    failure = runFailureText(error);
  }
  if (!*alive || !_view->isMounted()) co_return;
  if (failure) {
    _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("批量修复失败"), *failure);
  } else if (failures > 0) {
    _view->showInfoBar(IpDetailView::Severity::Warning, QStringLiteral("批量修复完成"),
                       QStringLiteral("成功 %1 张，失败 %2 张").arg(total - failures).arg(failures));
  } else if (!_cancelRequested) {
    _view->showInfoBar(IpDetailView::Severity::Success, QStringLiteral("完成"),
                       QStringLiteral("已修复 %1 张照片").arg(total));
  }
  _isBatchRepairing = false;
  changed();
}

// ---- the export ----

QCoro::Task<> IpProjectDetailState::startExport() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_deps.pickers.pickFolder) co_return;
  auto picking = _deps.pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  if (!*alive || !folder) co_return;
  // Set only once a folder is picked, so a dismissed picker leaves the earlier value. batchSave
  // reads the folder from here.
  _exportDir = QDir(*folder).filePath(QString::fromUtf8(kExportFolderName));
  auto saving = batchSave();
  co_await saving;
}

// Repairs one photo into outputPath. None means success; a text is the reason batchSave lists for
// the photo. A std::exception becomes such a text, so one bad photo does not stop the export.
QCoro::Task<std::optional<QString>> IpProjectDetailState::exportPhoto(std::int64_t imageId, QString outputPath) {
  const std::shared_ptr<bool> alive = _alive;
  const IpImageEditState* photo = find(imageId);
  const QString source = photo ? photo->path : QString();
  const QString unreadable = QStringLiteral("无法读取照片尺寸");
  const QString stopped = QStringLiteral("导出已停止");
  try {
    auto measuring = ensureDimensionsForImage(imageId);
    if (!co_await measuring) co_return unreadable;
    if (!*alive || _cancelRequested || !_view->isMounted()) co_return stopped;
    // The earlier pointer may be stale after the wait, so the photo is found again; its path was
    // copied beforehand for the same reason.
    photo = find(imageId);
    if (!photo) co_return stopped;
    // Works from the source photo and its strokes, not from the preview, so paint added since the
    // last preview is exported as well.
    auto repairing = _deps.service.inpaintImage(source, outputPath, buildEngineStrokesFor(*photo));
    co_await repairing;
    co_return std::nullopt;
  } catch (const std::exception& error) {
    const QString reason = runFailureText(error);
    qDebug().noquote() << QStringLiteral("保存失败: %1, 错误: %2").arg(source, reason);
    co_return reason;
  }
}

QCoro::Task<> IpProjectDetailState::batchSave() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_exportDir) co_return;
  const QString exportDir = *_exportDir;
  std::vector<std::int64_t> repaired;
  QStringList sources;
  for (const IpImageEditState& photo : _images) {
    // Photos without a repair are listed too: an export into the photos' own folder must not
    // overwrite those either.
    sources << photo.path;
    if (photo.hasEdits) repaired.push_back(photo.imageId);
  }
  const int total = int(repaired.size());
  if (total == 0) co_return;
  AppTelemetry& telemetry = _deps.telemetry;
  // Held as a local, because the elapsed time below is read before *alive is tested again.
  const std::shared_ptr<AppClock> clock = _deps.clock;
  const qint64 startMs = clock->monotonicMs();
  telemetry.track(QStringLiteral("inpaint_task_start"), kModuleCode);
  _cancelRequested = false;
  if (_view->isMounted()) {
    _isExporting = true;
    changed();
  }
  ProgressHold hold;
  hold.begin(*this, QStringLiteral("已导出"));
  int successes = 0;
  std::vector<PhotoFailure> failed;
  std::optional<QString> failure;
  try {
    valueOrThrow(AppFileSystem::current().createDirectories(exportDir));
    hold.progress(0, total);
    // One object serves the whole export, since it remembers the names already given.
    IpExportNames names(exportDir, sources);
    for (int i = 0; i < total && (*alive && runContinues()); ++i) {
      const IpImageEditState* photo = find(repaired[std::size_t(i)]);
      const QString source = photo ? photo->path : QString();
      // A photo that has gone gets no name; exportPhoto then returns a reason and the photo is
      // listed as failed.
      const QString outputPath = photo ? names.take(photo->imageId, source) : QString();
      auto exporting = exportPhoto(repaired[std::size_t(i)], outputPath);
      if (const std::optional<QString> reason = co_await exporting) {
        failed.push_back(PhotoFailure{.path = source, .reason = *reason});
      } else {
        ++successes;
      }
      hold.progress(i + 1, total);
    }
  } catch (const std::exception& error) {
    failure = runFailureText(error);
  }
  const qint64 elapsed = clock->monotonicMs() - startMs;
  if (failure) {
    TrackEventFields failed;
    failed.result = 0;
    failed.durationMs = elapsed;
    failed.errorMsg = failure->left(kTelemetryErrorLimit);
    // Sent before *alive is tested, so a failed export is recorded even when the editor has
    // closed.
    telemetry.track(QStringLiteral("inpaint_task_finish"), kModuleCode, failed);
    if (*alive && _view->isMounted()) {
      _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("错误"), QStringLiteral("保存失败: ") + *failure);
    }
  } else if ((*alive && runContinues())) {
    // An export cancelled without an error enters neither branch: it sends no finish event, shows
    // no result and opens no folder. Result 1 means the run went through its list, even if some
    // photos failed.
    TrackEventFields finished;
    finished.result = 1;
    finished.durationMs = elapsed;
    telemetry.track(QStringLiteral("inpaint_task_finish"), kModuleCode, finished);
    if (failed.empty()) {
      _view->showInfoBar(IpDetailView::Severity::Success, QStringLiteral("成功"),
                         QStringLiteral("保存完成：成功处理 %1 张图片").arg(successes));
    } else {
      _view->showInfoBar(IpDetailView::Severity::Warning, QStringLiteral("完成"),
                         QStringLiteral("保存完成：成功 %1 张，失败 %2 张\n").arg(successes).arg(failed.size()) +
                             photoFailureLines(failed));
    }
    auto opening = _view->openFolder(exportDir);
    co_await opening;
  }
  // Tested once more, since opening the folder was another wait.
  if (!*alive || !_view->isMounted()) co_return;
  _isExporting = false;
  changed();
}
