// The page state's photo actions: clicks and select all, the compare key, import and deletion.
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariant>

#include <exception>
#include <stdexcept>

#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_raw_preview_cache.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_import_paths.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "bridge_client/engine_exceptions.h"
#include "service/native/ai_engine_error.h"
#include "utils/photo_failures.h"
#include "service/error_format.h"

namespace {

// An import of 11 photos runs without the overlay, one of 12 shows it.
constexpr int kProgressOverlayFrom = 12;
constexpr int kImportYieldEvery = 24;

}  // namespace

void PrPageState::_info(InfoBarSeverity severity, const QString& title, const QString& content) const {
  if (_deps.feedback) _deps.feedback->infoBar(severity, title, content);
}

// Goes through makeCurrent, which reloads only if the current index changes. The task runs
// detached, so the caller does not wait for the sidecar.
void PrPageState::_switchTo(PrSelection selection) {
  _start(makeCurrent(selection.current, std::move(selection.selected)));
}

// An open crop is cancelled before the switch, while _currentIndex and _adjustState still belong
// to the photo being cropped; the leaving event then carries that photo's stored crop.
void PrPageState::handlePhotoTap(int index, PrTapKeys keys) {
  if (index < 0 || index >= static_cast<int>(_photos.size())) return;
  if (_currentPanel == PrPanel::Crop) cancelCrop();
  _switchTo(prSelectionAfterTap(PrSelection{_currentIndex, _selectedIndices}, index, keys));
}

void PrPageState::selectAll() {
  // Without a result the selection stays as it is and changed() is not emitted.
  if (auto next = prSelectAll(PrSelection{_currentIndex, _selectedIndices}, static_cast<int>(_photos.size()),
                              _visibleOrder)) {
    _switchTo(std::move(*next));
  }
}

void PrPageState::clearNormalSelection() {
  if (_selectedIndices.empty()) return;
  setSelectedIndices({});
}

// Only the selection is emptied. The current photo stays until setVisibleOrder reports an order
// that lacks it.
void PrPageState::onListFilterChanged() { setSelectedIndices({}); }

// Returns whether the key was consumed. hasPhotos and busy are overwritten here, so the caller
// need not fill them in.
bool PrPageState::onCompareKey(PrCompareKeyInput input) {
  input.hasPhotos = _hasPhotos();
  input.busy = isBusy();
  switch (prCompareKeyAction(input, _comparing)) {
    case PrCompareKeyAction::Ignore:
      return false;
    case PrCompareKeyAction::Start:
      _comparing = true;
      _deps.events.emit(QString::fromLatin1(kPrShowOriginal), QVariant(true));
      return true;
    case PrCompareKeyAction::Stop:
      releaseCompare();
      return true;
    case PrCompareKeyAction::Swallow:
      return true;
  }
  return false;
}

// Does nothing unless a compare is running, so both the key handling and dispose can call it and
// each start is followed by at most one stop event.
void PrPageState::releaseCompare() {
  if (!_comparing) return;
  _comparing = false;
  _deps.events.emit(QString::fromLatin1(kPrShowOriginal), QVariant(false));
}

// The payload must hold exactly a QString. Kinds other than "file" and "folder", or a kind whose
// picker is not set, are ignored.
void PrPageState::_onPhotosAppendRequest(const QVariant& payload) {
  if (!_mounted || payload.typeId() != QMetaType::QString) return;
  const QString kind = payload.toString();
  if (kind == QStringLiteral("file") && _deps.pickers.pickFiles) {
    _startImport(_pickFilesAndImport());
  } else if (kind == QStringLiteral("folder") && _deps.pickers.pickFolder) {
    _startImport(_pickFolderAndImport());
  }
}

namespace {

// An import started without a caller to report to ends here: its overlay is released, the rows added stay.
QCoro::Task<> loggingFailure(QCoro::Task<> import) {
  try {
    co_await import;
  } catch (const std::exception& error) {
    qWarning("photo import failed: %s", error.what());
  }
}

}  // namespace

void PrPageState::_startImport(QCoro::Task<> import) { _start(loggingFailure(std::move(import))); }

QCoro::Task<> PrPageState::_pickFilesAndImport() {
  QPointer<PrPageState> self(this);
  QStringList extensions;
  // The picker gets the extensions without their first character: ".jpg" becomes "jpg".
  for (const QString& dotted : kDropExtPortraitRetouch()) extensions << dotted.mid(1);
  QStringList paths = co_await _deps.pickers.pickFiles(FilePickerTypeGroup{QStringLiteral("Photos"), extensions});
  // Two different endings are possible while the dialog is open: the object may be destroyed, or
  // it may be alive but disposed. Members can be read only after the first check.
  if (!self || !_mounted) co_return;
  co_await importPaths(std::move(paths));
}

QCoro::Task<> PrPageState::_pickFolderAndImport() {
  QPointer<PrPageState> self(this);
  const std::optional<QString> folder = co_await _deps.pickers.pickFolder();
  if (!self || !folder || folder->isEmpty()) co_return;
  if (!QFileInfo(*folder).isDir()) {
    _info(InfoBarSeverity::Error, QStringLiteral("目录不存在："), *folder);
    co_return;
  }
  if (_deps.feedback) _deps.feedback->showLoading(QStringLiteral("正在从 ") + *folder + QStringLiteral(" 中加载照片..."));
  QStringList found;
  try {
    found = co_await collectImportableFilesInWalkOrder(*folder, kDropExtPortraitRetouch());
  } catch (...) {
    // The overlay was shown above, so the error path has to release it as well; the exception then
    // travels on to loggingFailure.
    if (self && _deps.feedback) _deps.feedback->releaseLoading();
    throw;
  }
  if (!self) co_return;
  // Released before the _mounted check, so that a page disposed during the folder walk does not
  // leave its overlay up.
  if (_deps.feedback) _deps.feedback->releaseLoading();
  if (!_mounted) co_return;
  if (found.isEmpty()) {
    _info(InfoBarSeverity::Warning, QString(), QStringLiteral("未找到任何相应的照片文件"));
    co_return;
  }
  co_await importPaths(std::move(found));
}

void PrPageState::importDropped(std::vector<DropItem> items) {
  if (_mounted) _startImport(_importDroppedItems(std::move(items)));
}

QCoro::Task<> PrPageState::_importDroppedItems(std::vector<DropItem> items) {
  QPointer<PrPageState> self(this);
  QStringList paths = co_await expandDropItemsToImagePaths(std::move(items), kDropExtPortraitRetouch());
  if (!self || !_mounted) co_return;
  co_await importPaths(std::move(paths));
}

// Drops the paths the project already has, then the unreadable ones, and adds rows for the rest.
// If nothing new is left, the user is told only when a single path was given; several repeats end
// silently.
QCoro::Task<> PrPageState::importPaths(QStringList paths) {
  QStringList projectPaths;
  for (const PrImage& photo : _photos) projectPaths << photo.path;
  QStringList kept = prNewImportPaths(projectPaths, paths);
  if (kept.isEmpty()) {
    if (paths.size() == 1) _info(InfoBarSeverity::Warning, QString(), QStringLiteral("照片重复了，请重新导入"));
    co_return;
  }
  QPointer<PrPageState> self(this);
  std::vector<PhotoFailure> unreadable;
  // The list of failures lives in this frame and is filled by reference, which holds because the
  // call is awaited here.
  QStringList readable = co_await _readablePhotos(std::move(kept), unreadable);
  if (!self) co_return;
  // Counted before the list is moved into _importPhotos, as the closing message still needs the
  // number.
  const int imported = static_cast<int>(readable.size());
  if (imported > 0) co_await _importPhotos(std::move(readable));
  // After the import's own message, over it: the one that names what was left out.
  if (self && !unreadable.empty()) {
    _info(InfoBarSeverity::Warning, unreadableImportTitle(imported, static_cast<int>(unreadable.size())),
          photoFailureLines(unreadable));
  }
}

// The photos whose size can be read and whose data is whole; those the engine answers it cannot read (a text
// file named .jpg, a broken file, a JPEG cut short) are named with the reason and stay out of the project.
// Without an answer (no engine) a photo is kept.
QCoro::Task<QStringList> PrPageState::_readablePhotos(QStringList paths, std::vector<PhotoFailure>& unreadable) {
  if (!_deps.imageDimensions) co_return paths;
  // Both callables are copied, and the loop uses no member after its first wait, so it can run on
  // when the page is destroyed.
  const std::function<QCoro::Task<PrPixelSize>(QString)> measure = _deps.imageDimensions;
  const std::function<QCoro::Task<>(QString)> checkComplete = _deps.checkDataComplete;
  QStringList readable;
  for (const QString& path : paths) {
    try {
      // The size itself is not used; what counts is whether the call throws. The completeness
      // check follows only for a photo that could be measured.
      co_await measure(path);
      if (checkComplete) co_await checkComplete(path);
      readable << path;
    } catch (const EngineReplyException& error) {
      unreadable.push_back(PhotoFailure{.path = path, .reason = aiEngineErrorText(error)});
    } catch (const std::exception& error) {
      qDebug().noquote() << QStringLiteral("读取照片尺寸失败: ") + path + QStringLiteral(", 错误: ") + error.what();
      readable << path;
    }
  }
  co_return readable;
}

// Adds one row per path, then refreshes the project's stats and the photo list. overlay records
// that one show is still waiting for its release, whichever way the import ends.
QCoro::Task<> PrPageState::_importPhotos(QStringList kept) {
  QPointer<PrPageState> self(this);
  // Read before the reload fills the list; it decides below whether a first preview is due.
  const bool wasEmpty = _photos.empty();
  const int count = static_cast<int>(kept.size());
  std::function<void(int, int)> progress;
  bool overlay = false;
  if (count >= kProgressOverlayFrom && _deps.feedback) {
    progress = _deps.feedback->showProgress(QStringLiteral("正在导入照片"));
    overlay = true;
  }
  try {
    for (int i = 0; i < count; ++i) {
      const QFileInfo file(kept[i]);
      // A path that is no longer a file ends the whole import here, not just its own turn.
      if (!file.isFile()) throw std::runtime_error("cannot read " + kept[i].toStdString());
      co_await _images->addImage(_project.id, kept[i], file.size());
      if (progress) progress(i + 1, count);
      // The remainder is 23 for i = 23, 47 and so on, so the loop gives other work a turn after
      // the 24th, 48th and each further 24th photo.
      if (i % kImportYieldEvery == kImportYieldEvery - 1) co_await _deps.clock->sleepFor(0);
    }
    co_await _projects->updateProjectStats(_project.id);
    if (!self) co_return;
    _info(InfoBarSeverity::Success, QString(), QStringLiteral("成功导入%1张照片").arg(count));
    _deps.events.emit(QString::fromLatin1(kPrImagesImported), QVariant::fromValue(_project.id));
    // The progress overlay is released before the plain one is shown. One show stays open across
    // the reload, and either the end of the method or the handler releases it.
    if (overlay) {
      _deps.feedback->releaseLoading();
      _deps.feedback->showLoading(QStringLiteral("正在刷新照片列表…"));
    }
    co_await reloadPhotos();
    // reloadPhotos sends no preview event itself, so a project that was empty needs one for its
    // first photo.
    if (self && wasEmpty && _hasPhotos()) _afterFrame([this] { emitPreviewUpdate(); });
  } catch (const std::exception&) {
    // The rows added so far stay; the overlay must not.
    if (overlay && self) _deps.feedback->releaseLoading();
    throw;
  }
  if (overlay && self) _deps.feedback->releaseLoading();
}

// Copies the rows behind the indices before any wait, because the deletion changes what the
// indices mean. Errors from _deleteTargets end here in an info bar and do not reach the caller.
QCoro::Task<> PrPageState::deletePhotos(int index) {
  if (index < 0 || index >= static_cast<int>(_photos.size())) co_return;
  std::vector<PrImage> targets;
  for (int i : prDeleteTargets(PrSelection{_currentIndex, _selectedIndices}, index)) {
    targets.push_back(_photos[static_cast<std::size_t>(i)]);
  }
  QPointer<PrPageState> self(this);
  try {
    co_await _deleteTargets(std::move(targets));
  } catch (const std::exception& error) {
    if (!self) co_return;
    const QString text = errorOwnText(error);
    qWarning().noquote() << QStringLiteral("删除照片失败: ") + text;
    _info(InfoBarSeverity::Error, QStringLiteral("删除失败"), QStringLiteral("删除照片时发生错误: ") + text);
  }
}

QCoro::Task<> PrPageState::_deleteTargets(std::vector<PrImage> targets) {
  QPointer<PrPageState> self(this);
  std::vector<std::int64_t> ids;
  for (const PrImage& photo : targets) ids.push_back(photo.id);
  co_await _images->deleteImages(ids);
  const QString cache = cacheDir();
  for (const PrImage& photo : targets) {
    // Photo 7 can have four files: 7_thumb_full.jpg, 7_preview_full.jpg, 7_thumb_realtime.jpg and
    // 7_preview_realtime.jpg. QFile::remove only returns false for a missing one, so none is
    // checked for first.
    for (const char* kind : {"full", "realtime"}) {
      QFile::remove(cache + QStringLiteral("/%1_thumb_%2.jpg").arg(photo.id).arg(QLatin1String(kind)));
      QFile::remove(cache + QStringLiteral("/%1_preview_%2.jpg").arg(photo.id).arg(QLatin1String(kind)));
    }
    if (prIsCameraRawPath(photo.path)) evictCameraRawPreviewCacheForImageIds({photo.id}, cache);
    co_await PrXmpUtil::remove(_project.path, photo.id);
    _undoRedo.removeImage(photo.id);
  }
  co_await _projects->updateProjectStats(_project.id);
  if (!self) co_return;
  const int previous = _currentIndex;
  co_await reloadPhotos();
  if (!self) co_return;
  _selectedIndices.clear();
  // Keeps the position rather than the photo: with five photos and index 4, deleting two leaves
  // three and selects index 2. An empty list resets to 0.
  _currentIndex = _hasPhotos() ? std::min(previous, static_cast<int>(_photos.size()) - 1) : 0;
  Q_EMIT changed();
  if (_hasPhotos()) co_await _loadCurrentXmp();
  if (!self) co_return;
  if (_mounted) emitPreviewUpdate();
  _deps.events.emit(QString::fromLatin1(kPrImagesDeleted), QVariant::fromValue(_project.id));
  _info(InfoBarSeverity::Success, QStringLiteral("删除成功"),
        QStringLiteral("已删除 %1 张照片").arg(static_cast<int>(targets.size())));
}
