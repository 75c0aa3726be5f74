/*
 * Holds the photos of one open project in memory and keeps them in step with their database rows,
 * cache files and previews. An edit schedules a delayed save of the current photo, and selecting
 * another photo flushes that save first, since saving goes by the current index. Preview work is
 * left to the pipeline, whose tasks are collected in _pending until close() waits for them. After
 * a wait, photos are found again by id, because indexes and pointers into _images can change
 * meanwhile. The project row stores the selected photo, which loadImages() restores.
 */
#include "portrait_matting/controller/pm_project_detail_controller.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/service/pm_id_photo_crop.h"
#include "service/error_format.h"
#include "utils/app_platform_paths.h"
#include "utils/event_bus.h"
#include "utils/new_import_paths.h"

// The import's overlay goes however the import ends, and with the view if that goes first.
struct PmProjectDetailController::ProgressHold {
  PmProjectDetailController* owner = nullptr;  // set while the overlay shows
  std::shared_ptr<bool> alive;
  ProgressHold() = default;
  ProgressHold(const ProgressHold&) = delete;
  ProgressHold& operator=(const ProgressHold&) = delete;
  ~ProgressHold() {
    // owner is tested first: without an overlay, alive is an empty pointer and must not be read.
    if (owner && *alive) owner->endProgressHold();
  }
};

namespace {

// What a controller reports to once its page has gone: nothing is shown any more.
class PmGoneView final : public PmDetailView {
 public:
  bool isMounted() const override { return false; }
  qreal devicePixelRatio() const override { return 1; }
  void showInfoBar(Severity, const QString&, const QString&) override {}
  // An empty callback, which importPaths() tests for before calling.
  std::function<void(int, int)> beginProgress(const QString&) override { return {}; }
  void endProgress() override {}
  void stateChanged() override {}
};

PmGoneView& goneView() {
  // It has no state, so one instance can stand in for several controllers, and being static it
  // outlasts them.
  static PmGoneView view;
  return view;
}

QSet<std::int64_t> idsOf(const std::vector<PmImage>& images) {
  QSet<std::int64_t> ids;
  for (const PmImage& image : images) ids.insert(image.id);
  return ids;
}

}  // namespace

PmProjectDetailController::PmProjectDetailController(PmProjectDetailDeps deps)
    : _deps(std::move(deps)), _view(&_deps.view), _alive(std::make_shared<bool>(true)) {
  // The pipeline gets this controller as its host and shares the image repository and the store
  // with it.
  _pipeline = std::make_unique<PmPreviewPipeline>(PmPreviewPipelineDeps{.host = *this,
                                                                        .matting = _deps.matting,
                                                                        .images = _deps.images,
                                                                        .store = _deps.store,
                                                                        .projectFolder = _deps.project.path});
}

PmProjectDetailController::~PmProjectDetailController() { *_alive = false; }

void PmProjectDetailController::detachView() {
  for (; _progressHolds > 0; --_progressHolds) _view->endProgress();
  _view = &goneView();
}

void PmProjectDetailController::endProgressHold() {
  // Zero means that detachView() has already ended this overlay.
  if (_progressHolds == 0) return;
  --_progressHolds;
  _view->endProgress();
}

// The pointer goes into _images and is invalid after an insert or erase, so it must not be kept
// across a wait. With an empty list the index is 0 and the range check gives null.
PmImage* PmProjectDetailController::current() {
  if (_currentIndex < 0 || _currentIndex >= int(_images.size())) return nullptr;
  return &_images[std::size_t(_currentIndex)];
}

bool PmProjectDetailController::isMounted() const { return *_alive && _view->isMounted(); }
qreal PmProjectDetailController::devicePixelRatio() const { return _view->devicePixelRatio(); }

PmImage* PmProjectDetailController::photo(std::int64_t imageId) {
  for (PmImage& image : _images) {
    if (image.id == imageId) return &image;
  }
  return nullptr;
}

std::optional<std::int64_t> PmProjectDetailController::currentImageId() const {
  if (_currentIndex < 0 || _currentIndex >= int(_images.size())) return std::nullopt;
  return _images[std::size_t(_currentIndex)].id;
}

void PmProjectDetailController::makeCurrent(std::int64_t imageId) {
  for (std::size_t i = 0; i < _images.size(); ++i) {
    // An unknown id leaves the selection as it was.
    if (_images[i].id == imageId) _currentIndex = int(i);
  }
}

void PmProjectDetailController::previewChanged() { _view->stateChanged(); }

void PmProjectDetailController::setSpecsConfig(std::optional<IdPhotoSpecsConfig> config) {
  _specsConfig = std::move(config);
  // Photos already loaded get their specification here, those loaded or imported later get it on
  // arrival, so either order of loading works.
  for (PmImage& image : _images) pmEnsureIdPhotoSpecId(image, _specsConfig);
  _view->stateChanged();
}

void PmProjectDetailController::emitEvent(const char* event) {
  // The payload is the project id as qlonglong, and receivers must read it as that type.
  _deps.events.emit(QString::fromLatin1(event), QVariant::fromValue<qlonglong>(_deps.project.id));
}

void PmProjectDetailController::warn(const QString& text) {
  _view->showInfoBar(PmDetailView::Severity::Warning, QString(), text);
}

QCoro::Task<> PmProjectDetailController::loadImages() {
  const std::shared_ptr<bool> alive = _alive;
  _loading = true;
  _view->stateChanged();
  try {
    auto reading = _deps.images->getProjectImages(_deps.project.id);
    std::vector<PmImage> rows = co_await reading;
    auto pruning = PmEditStore::pruneOrphanCaches(_deps.project.path, idsOf(rows));
    co_await pruning;
    if (!*alive || !_view->isMounted()) co_return;
    // The stored selection is looked up by id and falls back to the first photo. With rows 4, 7
    // and 9, a stored 9 gives index 2, while a stored 5, or 0 for none, gives index 0.
    int selected = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (_deps.project.currentSelectedImageId > 0 && rows[i].id == _deps.project.currentSelectedImageId) {
        selected = int(i);
      }
    }
    _images = std::move(rows);
    for (PmImage& image : _images) pmEnsureIdPhotoSpecId(image, _specsConfig);
    _currentIndex = selected;
    _loading = false;
    _view->stateChanged();
    if (!_images.empty()) {
      // Finished tasks are dropped at each addition, so the list does not grow with every photo
      // looked at.
      std::erase_if(_pending, [](const QCoro::Task<>& task) { return task.isReady(); });
      // Pipeline and id are passed as parameters, not captured: parameters live on in the
      // coroutine frame, whereas captures would go with the temporary lambda at the end of the
      // statement.
      _pending.push_back([](PmPreviewPipeline& pipeline, std::int64_t id) -> QCoro::Task<> {
        auto switching = pipeline.trySwitchToCachedPreview(id);
        co_await switching;
      }(*_pipeline, _images[std::size_t(selected)].id));
    }
  } catch (const std::exception& error) {
    if (!*alive || !_view->isMounted()) co_return;
    _loading = false;
    _view->showInfoBar(PmDetailView::Severity::Error, QStringLiteral("加载失败"), formatUserError(error));
  }
}

QStringList PmProjectDetailController::newPaths(const QStringList& paths) const {
  QStringList imported;
  for (const PmImage& image : _images) imported << image.path;
  return newImportPaths(imported, paths);
}

QCoro::Task<> PmProjectDetailController::importPaths(QStringList paths) {
  if (!_modelsReady) {
    warn(QStringLiteral("请先下载模型后再导入照片"));
    co_return;
  }
  const QStringList fresh = newPaths(paths);
  if (fresh.isEmpty()) {
    warn(paths.size() == 1 ? QStringLiteral("照片重复了，请重新导入") : QStringLiteral("照片均已存在，无需导入"));
    co_return;
  }
  const std::shared_ptr<bool> alive = _alive;
  // Read before the loop, which fills the list.
  const bool wasEmpty = _images.empty();
  const int total = int(fresh.size());
  ProgressHold hold;
  std::function<void(int, int)> progress;
  if (total >= kProgressFrom) {
    progress = _view->beginProgress(QStringLiteral("正在导入照片"));
    // Counted only once the overlay is up, so the hold never ends one that was not begun.
    ++_progressHolds;
    hold.owner = this;
    hold.alive = alive;
  }
  const std::shared_ptr<PmImageRepository> images = _deps.images;
  const std::shared_ptr<AppClock> clock = _deps.clock;
  const std::int64_t projectId = _deps.project.id;
  for (int i = 0; i < total; ++i) {
    const QString& path = fresh[i];
    const QFileInfo file(path);
    // A path without a file is still added, with its size left unknown.
    auto adding = images->addImage(projectId, path, file.exists() ? std::optional(file.size()) : std::nullopt);
    const std::int64_t id = co_await adding;
    if (progress && _progressHolds > 0) progress(i + 1, total);
    if (!*alive || !_view->isMounted()) co_return;
    PmImage image{.id = id, .projectId = projectId, .path = path};
    pmEnsureIdPhotoSpecId(image, _specsConfig);
    _images.push_back(std::move(image));
    _view->stateChanged();
    if ((i + 1) % kYieldEvery == 0) {
      // Lets the screen paint during a long import.
      auto yielding = clock->sleepFor(0);
      co_await yielding;
      if (!*alive) co_return;
    }
  }
  auto counting = _deps.projects->updateProjectStats(projectId);
  co_await counting;
  if (!*alive) co_return;
  auto pruning = PmEditStore::pruneOrphanCaches(_deps.project.path, idsOf(_images));
  co_await pruning;
  if (!*alive) co_return;
  emitEvent("pm_images_imported");
  _view->showInfoBar(PmDetailView::Severity::Success, QString(), QStringLiteral("成功导入%1张照片").arg(total));
  // Only the first import into an empty project selects a photo and stores that choice. Later
  // imports append at the end, so the current index still points to the same photo.
  if (wasEmpty && !_images.empty()) {
    _currentIndex = 0;
    _pipeline->disposeAllPreviewCaches();
    _pipeline->setLastPreviewImageId(std::nullopt);
    _view->stateChanged();
    auto syncing = syncProjectState();
    co_await syncing;
  }
}

// The timer saves whichever photo is current when it fires, not the one that was edited. Code that
// changes the selection must therefore call flushSaveCurrent() first.
void PmProjectDetailController::scheduleSaveCurrent() {
  if (!current()) return;
  _saveTimer = _deps.clock->singleShot(kSaveDelayMs, [this] {
    _saveTimer.reset();
    std::erase_if(_pending, [](const QCoro::Task<>& task) { return task.isReady(); });
    _pending.push_back(persistCurrentImage());
  });
}

QCoro::Task<> PmProjectDetailController::flushSaveCurrent() {
  // The waiting timer is dropped because the save happens right now.
  _saveTimer.reset();
  auto persisting = persistCurrentImage();
  co_await persisting;
}

QCoro::Task<> PmProjectDetailController::persistCurrentImage() {
  const std::shared_ptr<bool> alive = _alive;
  const PmImage* photo = current();
  // Without a current photo nothing is written, not even the project row.
  if (!photo) co_return;
  auto writing = _deps.images->updateImageSettings(*photo);
  co_await writing;
  if (!*alive) co_return;
  auto syncing = syncProjectState();
  co_await syncing;
}

QCoro::Task<> PmProjectDetailController::syncProjectState() {
  const std::shared_ptr<bool> alive = _alive;
  // The copy in memory changes before the write. An empty project stores 0 as its selection, which
  // loadImages() reads as none.
  _deps.project = _deps.project.copyWith({.updatedAt = _deps.clock->now().toMSecsSinceEpoch(),
                                          .currentSelectedImageId = currentImageId().value_or(0)});
  auto writing = _deps.projects->updateProject(_deps.project);
  co_await writing;
  if (*alive) emitEvent("pm_project_updated");
}

QCoro::Task<> PmProjectDetailController::selectImage(int index) {
  const std::shared_ptr<bool> alive = _alive;
  if (index == _currentIndex || index < 0 || index >= int(_images.size())) co_return;
  auto flushing = flushSaveCurrent();
  co_await flushing;
  // The list may have become shorter during the save, so the index is checked again. From here on
  // the id identifies the photo.
  if (!*alive || index >= int(_images.size())) co_return;
  const std::int64_t id = _images[std::size_t(index)].id;
  // With a usable cached preview only the project state remains to be stored. Otherwise the
  // selection moves at once, without a preview, and the matting starts below.
  auto switching = _pipeline->trySwitchToCachedPreview(id);
  if (co_await switching) {
    auto syncing = syncProjectState();
    co_await syncing;
    co_return;
  }
  if (!*alive || !_view->isMounted() || !photo(id)) co_return;
  makeCurrent(id);
  _pipeline->detachCurrentPreview();
  _pipeline->setLastPreviewImageId(id);
  _view->stateChanged();
  auto syncing = syncProjectState();
  co_await syncing;
  if (!*alive) co_return;
  if (const PmImage* selected = photo(id)) {
    std::erase_if(_pending, [](const QCoro::Task<>& task) { return task.isReady(); });
    // Not awaited, so the selection returns while the preview is still being made. The edge value
    // is read after the last wait and is the photo's latest.
    _pending.push_back(_pipeline->loadMattingPreview(id, true, selected->edgeAdjust));
  }
}

QCoro::Task<> PmProjectDetailController::removeImage(int index) {
  const std::shared_ptr<bool> alive = _alive;
  if (index < 0 || index >= int(_images.size())) co_return;
  // The id is taken before the first wait, and the position is searched again by id before the
  // erase.
  const std::int64_t id = _images[std::size_t(index)].id;
  if (index == _currentIndex) {
    auto flushing = flushSaveCurrent();
    co_await flushing;
  } else {
    _saveTimer.reset();
  }
  auto deleting = _deps.images->deleteImage(id);
  co_await deleting;
  auto deletingFiles = PmEditStore::deleteImageFiles(_deps.project.path, id);
  co_await deletingFiles;
  if (!*alive) co_return;
  emitEvent("pm_images_deleted");
  auto counting = _deps.projects->updateProjectStats(_deps.project.id);
  co_await counting;
  if (!*alive || !_view->isMounted()) co_return;
  const auto position = std::ranges::find(_images, id, &PmImage::id);
  // Another removal may have taken the photo out of the list during the waits.
  if (position == _images.end()) co_return;
  const int removed = int(position - _images.begin());
  _images.erase(position);
  _pipeline->disposePreviewForImage(id);
  const int count = int(_images.size());
  // Keeps the same photo selected when another one goes, and otherwise moves to its predecessor.
  // With index 3 of five photos, removing 1 gives 2, the same photo one place earlier. Removing
  // the selected 3 also gives 2, now the photo before it. Removing a selected 0 gives -1, raised
  // to 0, which is the following photo.
  _currentIndex = count == 0 ? 0 : std::min(count - 1, std::max(0, _currentIndex < removed ? _currentIndex : _currentIndex - 1));
  _pipeline->detachCurrentPreview();
  _pipeline->setLastPreviewImageId(std::nullopt);
  _view->stateChanged();
  auto syncing = syncProjectState();
  co_await syncing;
  if (!*alive || _images.empty()) co_return;
  const std::int64_t next = _images[std::size_t(_currentIndex)].id;
  auto switching = _pipeline->trySwitchToCachedPreview(next);
  if (co_await switching || !*alive || !_view->isMounted()) co_return;
  if (const PmImage* nextPhoto = photo(next)) {
    std::erase_if(_pending, [](const QCoro::Task<>& task) { return task.isReady(); });
    _pending.push_back(_pipeline->loadMattingPreview(next, true, nextPhoto->edgeAdjust));
  }
}

QCoro::Task<> PmProjectDetailController::syncSettingsToAllPhotos(std::int64_t sourceId,
                                                                 PmSyncMattingSettings settings) {
  const std::shared_ptr<bool> alive = _alive;
  const PmImage* found = photo(sourceId);
  if (!settings.any() || !found) co_return;
  // A copy, since the pointer would not survive a change of the list. All photos thus get the
  // settings as they were at the start, even if the source is edited meanwhile.
  const PmImage source = *found;
  std::vector<std::int64_t> others;
  for (const PmImage& image : _images) {
    if (image.id != sourceId) others.push_back(image.id);
  }
  const std::shared_ptr<PmImageRepository> images = _deps.images;
  const QString folder = _deps.project.path;
  int synced = 0;
  std::optional<QString> failure;  // what failed, naming the photo
  QString reason;                  // the user's text of the error behind it, if any
  // Each photo is changed in memory only once its row holds the copy, so the page shows what is stored.
  for (const std::int64_t id : others) {
    const PmImage* held = photo(id);
    if (!held) continue;  // removed meanwhile
    PmImage copied = *held;
    pmCopySyncedSettings(source, copied, settings);
    const QString name = QFileInfo(copied.path).fileName();
    // Previews are made with the edge value, so they go only when that value is copied. The cache
    // is deleted before the row is written: if the deletion fails, the run stops without storing a
    // new edge value beside an old preview.
    if (settings.syncEdgeAdjust) {
      _pipeline->disposePreviewForImage(id);
      auto deleting = PmEditStore::deletePreviewCache(folder, id);
      const bool deleted = co_await deleting;
      if (!*alive) co_return;
      if (!deleted) {
        failure = QStringLiteral("无法删除照片 %1 的预览缓存").arg(name);
        qWarning().noquote() << QStringLiteral("[PortraitMatting] 同步设置失败: ") + *failure;
        break;
      }
    }
    try {
      auto writing = images->updateImageSettings(copied);
      co_await writing;
    } catch (const std::exception& error) {
      // The failure is only noted here, and the loop ends below, after the check that the
      // controller still exists.
      failure = QStringLiteral("照片 %1 的设置未能保存").arg(name);
      reason = formatUserError(error);
      qWarning().noquote() << QStringLiteral("[PortraitMatting] 同步设置失败: %1: %2").arg(*failure, errorOwnText(error));
    }
    if (!*alive) co_return;
    if (failure) break;
    // Looked up again and given only the synced settings, so other edits made during the write are
    // not overwritten in memory.
    if (PmImage* target = photo(id)) pmCopySyncedSettings(source, *target, settings);
    ++synced;
  }
  // Sent with or without the page: the photos written before a failure keep their new settings.
  emitEvent("pm_project_updated");
  if (!_view->isMounted()) co_return;
  _view->stateChanged();
  if (failure) {
    // The count covers the photos done before the failure: if the third of five fails, it says 2
    // and the last two are not tried.
    const QString done = QStringLiteral("同步设置失败: %1，已同步 %2 张照片").arg(*failure, QString::number(synced));
    _view->showInfoBar(PmDetailView::Severity::Error, QString(), reason.isEmpty() ? done : done + u'\n' + reason);
  } else {
    _view->showInfoBar(PmDetailView::Severity::Success, QString(),
                       QStringLiteral("已将设置同步到 %1 张照片").arg(synced));
  }
}

// To be awaited before the controller is destroyed, so that the last edits reach the database. The
// save goes first, then the collected tasks, then the pipeline's own writes.
QCoro::Task<> PmProjectDetailController::close() {
  auto flushing = flushSaveCurrent();
  co_await flushing;
  while (!_pending.empty()) {
    // Taken out of the list before the wait, because other code may add or erase entries while
    // this is suspended. The loop tests the list anew each time and so also covers tasks added
    // meanwhile.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
  auto writes = _pipeline->idle();
  co_await writes;
}
