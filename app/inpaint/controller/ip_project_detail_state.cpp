/*
 * Drives the page that shows one inpaint project: it loads the photos with their saved strokes,
 * checks that the model files are present, imports and removes photos, and keeps the strokes, undo
 * history and repaired previews. Bootstrap runs loading, the model check and the waiting import in
 * that order, since an import is refused until the model is ready. Edits change the photo in
 * memory, call changed() so the view repaints, and reach disk through a delayed or an immediate
 * save. Coroutines copy the shared alive flag before waiting and test it before touching members
 * again, because the page can go away in between.
 */
#include "inpaint/controller/ip_project_detail_state.h"

#include "inpaint/controller/ip_detail_progress_hold.h"
#include "inpaint/controller/ip_edit_writes.h"
#include "inpaint/controller/ip_silent_detail_view.h"

#include <QDebug>
#include <QFileInfo>

#include <exception>
#include <expected>

#include "inpaint/data/ip_edit_store.h"
#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "inpaint/service/inpaint_service.h"
#include "service/native/ai_engine_error.h"
#include "utils/event_bus.h"
#include "utils/new_import_paths.h"
#include "utils/photo_failures.h"

namespace {

// One silent view that lives until the program ends. dispose() points _view at it, so a coroutine
// that resumes afterwards still has an object to call.
IpDetailView& goneView() {
  static IpSilentDetailView view(false);
  return view;
}

QString errorText(const std::exception& error) { return aiEngineErrorText(error); }

// Pixel sizes as read; display units for a display of `ratio`.
void setMeasured(IpImageEditState& photo, const bridge::ImageDimensions& size, double ratio) {
  // Pixel counts stay whole and display sizes are divided by the ratio, which must not be zero:
  // 3000 pixels at a ratio of 1.5 give a width of 2000.
  photo.pixelWidth = int(size.width);
  photo.pixelHeight = int(size.height);
  photo.width = size.width / ratio;
  photo.height = size.height / ratio;
  photo.dimensionsLoaded = true;
}

// Work nobody waits for still has its failure seen.
QCoro::Task<> logged(QCoro::Task<> work, QString what) {
  // The task is a by-value parameter, so it lives in this coroutine's frame until the work ends.
  // The exception stops here, which means that whoever awaits the wrapper goes on after a failure
  // as after a success.
  try {
    co_await work;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("[Inpaint] %1: %2").arg(what, errorText(error));
  }
}

}  // namespace

// The other members read from _deps because the parameter has been moved from by then. The preview
// cache keeps a callback into this object, through which it learns the id of the photo on show.
IpProjectDetailState::IpProjectDetailState(IpProjectDetailDeps deps, QStringList initialImportPaths)
    : _deps(std::move(deps)),
      _view(&_deps.view),
      _alive(std::make_shared<bool>(true)),
      _brushRatio(_deps.project.brushRatio),
      _previewMemoryLru([this] { return currentId(); }),
      _writes(std::make_shared<IpEditWrites>()) {
  if (!initialImportPaths.isEmpty()) _pendingImportPaths = std::move(initialImportPaths);
}

// Coroutines own copies of this shared flag, so they can still read it after the object is
// destroyed and stop before they touch a member.
IpProjectDetailState::~IpProjectDetailState() { *_alive = false; }

// Returns null when the index is outside the list. An empty list keeps index 0, so callers have to
// test the pointer and not the index.
const IpImageEditState* IpProjectDetailState::current() const {
  if (_currentIndex < 0 || _currentIndex >= int(_images.size())) return nullptr;
  return &_images[std::size_t(_currentIndex)];
}

IpImageEditState* IpProjectDetailState::mutableCurrent() { return const_cast<IpImageEditState*>(current()); }

std::optional<std::int64_t> IpProjectDetailState::currentId() const {
  const IpImageEditState* photo = current();
  if (!photo) return std::nullopt;
  return photo->imageId;
}

// Ids stay valid across a wait while pointers into _images may not, since imports and removals
// change the list. Coroutines therefore keep the id and look the photo up again here when they
// resume.
IpImageEditState* IpProjectDetailState::find(std::int64_t imageId) {
  for (IpImageEditState& photo : _images) {
    if (photo.imageId == imageId) return &photo;
  }
  return nullptr;
}

std::vector<std::int64_t> IpProjectDetailState::cachedPreviewIds() const {
  const std::list<std::int64_t> keys = _previewMemoryLru.keys();
  return {keys.begin(), keys.end()};
}

void IpProjectDetailState::changed() {
  // The revision goes up before the view is told, so a view that compares revisions inside
  // stateChanged() already sees the new one.
  ++_revision;
  _view->stateChanged();
}

void IpProjectDetailState::warn(const QString& text) {
  _view->showInfoBar(IpDetailView::Severity::Warning, QString(), text);
}

void IpProjectDetailState::emitEvent(const char* event) {
  // The payload is the project id narrowed to int, so listeners have to read it as an int.
  _deps.events.emit(QString::fromLatin1(event), QVariant::fromValue<int>(int(_deps.project.id)));
}

// QCoro tasks start running when they are created, so a task may already be finished on arrival
// and is then not kept. Finished tasks are swept out on each call, which keeps the list from
// growing over a long session.
void IpProjectDetailState::spawn(QCoro::Task<> task) {
  std::erase_if(_pending, [](const QCoro::Task<>& running) { return running.isReady(); });
  if (!task.isReady()) _pending.push_back(std::move(task));
}

QCoro::Task<> IpProjectDetailState::idle() {
  const std::shared_ptr<bool> alive = _alive;
  // A task may spawn others while it is awaited, so the loop looks at the list again each time
  // instead of walking it. The task is moved out and its slot erased before the wait, because the
  // list can change meanwhile. The flag is tested first, as the list belongs to this object.
  while (*alive && !_pending.empty()) {
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

void IpProjectDetailState::endProgressHold() {
  // The count may already be zero after a close or dispose() has ended the holds. Returning here
  // keeps it from going negative and the view from getting one endProgress() too many.
  if (_progressHolds == 0) return;
  --_progressHolds;
  _view->endProgress();
}

void IpProjectDetailState::setShowOriginal(bool shown) {
  if (_showOriginal == shown) return;
  _showOriginal = shown;
  changed();
}

// Reading clears the request, so one request leads to one fit and later repaints leave the user's
// zoom alone.
bool IpProjectDetailState::takeFitRequest() { return std::exchange(_fitRequested, false); }

void IpProjectDetailState::beginStroke(IpStroke stroke) {
  _currentStroke = std::move(stroke);
  ++_strokeGeneration;
}

void IpProjectDetailState::extendStroke(QPointF point) {
  // Points that arrive after the stroke was cancelled or committed are dropped.
  if (_currentStroke) _currentStroke->points.push_back(point);
}

void IpProjectDetailState::cancelStroke() { _currentStroke.reset(); }

// ---- opening and model readiness ----

QCoro::Task<> IpProjectDetailState::bootstrap() {
  const std::shared_ptr<bool> alive = _alive;
  auto loading = loadImages();
  co_await loading;
  if (!*alive || !_view->isMounted()) co_return;
  auto checking = initModels();
  co_await checking;
  if (!*alive || !_view->isMounted()) co_return;
  auto importing = tryPendingInitialImport();
  co_await importing;
}

// Photos are gathered in a local list and published in one step, so the page never shows a
// half-loaded project. One failed read discards the whole batch and is reported as a load error.
// Sizes are not read here: only the selected photo is measured afterwards.
QCoro::Task<> IpProjectDetailState::loadImages() {
  const std::shared_ptr<bool> alive = _alive;
  _loadingImages = true;
  std::optional<QString> failure;
  std::vector<IpImageEditState> loaded;
  try {
    auto reading = _deps.images->getProjectImages(_deps.project.id);
    const std::vector<IpImage> rows = co_await reading;
    for (const IpImage& row : rows) {
      if (!*alive) co_return;
      IpImageEditState photo{.imageId = row.id, .path = row.path};
      auto loadingEdits = IpEditStore::loadEditData(_deps.project.path, row.id, _view->devicePixelRatio());
      std::optional<IpImageEditData> data = co_await loadingEdits;
      if (data) {
        photo.strokes = std::move(data->strokes);
        photo.confirmedStrokeCount = data->confirmedStrokeCount;
        photo.hasEdits = data->hasEdits;
      }
      loaded.push_back(std::move(photo));
    }
  } catch (const std::exception& error) {
    failure = errorText(error);
  }
  if (!*alive || !_view->isMounted()) co_return;
  if (failure) {
    _loadingImages = false;
    _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("加载失败"), *failure);
    changed();
    co_return;
  }
  int selected = 0;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // Zero is what syncProjectState() stores when there is no photo, so it does not count as an
    // id. With 0 stored, or the id of a photo since removed, the first photo stays selected.
    if (_deps.project.currentSelectedImageId > 0 && loaded[i].imageId == _deps.project.currentSelectedImageId) {
      selected = int(i);
    }
  }
  _images = std::move(loaded);
  _currentIndex = selected;
  _loadingImages = false;
  _fitRequested = !_images.empty();
  changed();
  if (_images.empty()) co_return;
  spawn(ensureCurrentDimensions());
  spawn(tryApplyCachedPreviewForCurrent());
}

QCoro::Task<bool> IpProjectDetailState::checkModelsComplete() {
  auto checking = _deps.service.checkInpaintModels();
  const ModelCheckResult result = co_await checking;
  co_return result.allPresent();
}

QCoro::Task<> IpProjectDetailState::initModels() {
  const std::shared_ptr<bool> alive = _alive;
  _checkingModel = true;
  changed();
  bool complete = false;
  std::optional<QString> failure;
  try {
    auto checking = checkModelsComplete();
    complete = co_await checking;
  } catch (const std::exception& error) {
    failure = errorText(error);
  }
  if (!*alive || !_view->isMounted()) co_return;
  _checkingModel = false;
  if (failure) {
    // A failed check leaves the page not ready, with the download button, instead of checking for ever.
    _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("错误"), *failure);
    changed();
    co_return;
  }
  // This flag says that the model files are present, not that the model is loaded. A failure in
  // preloadModel() is shown to the user but leaves the flag as it is.
  _modelReady = complete;
  changed();
  if (!complete) co_return;
  auto preloading = preloadModel();
  co_await preloading;
}

QCoro::Task<> IpProjectDetailState::preloadModel() {
  const std::shared_ptr<bool> alive = _alive;
  std::optional<QString> failure;
  try {
    auto loading = _deps.service.ensureModelLoaded();
    co_await loading;
  } catch (const std::exception& error) {
    failure = errorText(error);
  }
  if (failure && *alive && _view->isMounted()) {
    _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("错误"), QStringLiteral("模型加载失败：") + *failure);
  }
}

QCoro::Task<> IpProjectDetailState::onDownloadModelPressed() {
  const std::shared_ptr<bool> alive = _alive;
  auto downloading = downloadMissingModels();
  const bool ready = co_await downloading;
  if (!*alive || !_view->isMounted()) co_return;
  _modelReady = ready;
  changed();
  if (!ready) co_return;
  auto preloading = preloadModel();
  co_await preloading;
  // The paths given when the page opened are still waiting if the model was missing during
  // bootstrap, so they are imported now.
  if (!*alive) co_return;
  auto importing = tryPendingInitialImport();
  co_await importing;
}

// Returns true without asking the user when nothing is missing. After a download the files are
// checked again, and that check decides the result rather than the dialog's answer. An exception
// is logged and counts as not ready.
QCoro::Task<bool> IpProjectDetailState::downloadMissingModels() {
  const std::shared_ptr<bool> alive = _alive;
  try {
    auto checking = _deps.service.checkInpaintModels();
    const ModelCheckResult result = co_await checking;
    if (result.allPresent()) co_return true;
    if (!*alive || !_view->isMounted()) co_return false;
    auto asking = _view->downloadModels(QStringLiteral("穿帮修复"), result.missingFiles);
    const bool downloaded = co_await asking;
    if (!downloaded || !*alive) co_return false;
    auto rechecking = checkModelsComplete();
    co_return co_await rechecking;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[Inpaint] 模型下载失败: %1").arg(errorText(error));
    co_return false;
  }
}

QCoro::Task<> IpProjectDetailState::tryPendingInitialImport() {
  // Paths stay pending while the model is not ready, which lets the later call after a download
  // pick them up.
  if (!_pendingImportPaths || !_modelReady) co_return;
  // The paths are taken out before the import starts to wait, so a second call meanwhile finds
  // nothing and cannot import them twice.
  QStringList paths = std::move(*_pendingImportPaths);
  _pendingImportPaths.reset();
  auto importing = importPaths(std::move(paths));
  co_await importing;
}

// ---- import ----

QCoro::Task<> IpProjectDetailState::addFilesViaDialog() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_deps.pickers.pickFiles) co_return;
  auto picking = _deps.pickers.pickFiles(FilePickerTypeGroup{.label = QStringLiteral("图片"),
                                                             .extensions = {"jpg", "jpeg", "png"}});
  QStringList files = co_await picking;
  if (!*alive || files.isEmpty()) co_return;
  auto importing = importPaths(std::move(files));
  co_await importing;
}

QCoro::Task<> IpProjectDetailState::handleDesktopDropImport(std::vector<DropItem> items) {
  const std::shared_ptr<bool> alive = _alive;
  if (!_modelReady) {
    warn(QStringLiteral("请先下载模型后再导入照片"));
    co_return;
  }
  // Expanding the dropped items can take a while, so the page is tested again before the result is
  // used.
  auto expanding = expandDropItemsToImagePaths(std::move(items), imageImportExtensions());
  QStringList paths = co_await expanding;
  if (!*alive || !_view->isMounted()) co_return;
  if (paths.isEmpty()) {
    warn(QStringLiteral("未找到任何图片文件"));
    co_return;
  }
  auto importing = importPaths(std::move(paths));
  co_await importing;
}

QCoro::Task<> IpProjectDetailState::importPaths(QStringList paths) {
  if (!_modelReady) {
    warn(QStringLiteral("请先下载模型后再导入照片"));
    co_return;
  }
  QStringList known;
  for (const IpImageEditState& photo : _images) known << photo.path;
  const QStringList fresh = newImportPaths(known, paths);
  if (fresh.isEmpty()) {
    warn(paths.size() == 1 ? QStringLiteral("照片重复了，请重新导入") : QStringLiteral("照片均已存在，无需导入"));
    co_return;
  }
  const std::shared_ptr<bool> alive = _alive;
  // Remembered before the loop adds photos, because only an import into an empty project moves the
  // selection, at the end.
  const bool wasEmpty = _images.empty();
  const int total = int(fresh.size());
  ProgressHold hold;
  if (total >= kProgressFrom) hold.begin(*this, QStringLiteral("正在导入照片"));
  // These copies keep the repository and the clock alive across the waits in the loop, even if the
  // page is destroyed during one of them.
  const std::shared_ptr<IpImageRepository> images = _deps.images;
  const std::shared_ptr<AppClock> clock = _deps.clock;
  const std::int64_t projectId = _deps.project.id;
  const double ratio = _view->devicePixelRatio();
  std::vector<PhotoFailure> unreadable;
  for (int i = 0; i < total; ++i) {
    const QString path = fresh[i];
    // A file that does not open as a photo (a text file named .jpg, a broken file) stays out of the project.
    auto measuring = readImportedSize(path);
    const std::expected<bridge::ImageDimensions, QString> size = co_await measuring;
    if (!*alive || !_view->isMounted()) co_return;
    if (!size) {
      unreadable.push_back(PhotoFailure{.path = path, .reason = size.error()});
      // An unreadable file counts as handled too, so the progress still reaches the total when
      // some files are skipped.
      hold.progress(i + 1, total);
      continue;
    }
    const QFileInfo file(path);
    auto adding = images->addImage(projectId, path, file.exists() ? std::optional(file.size()) : std::nullopt);
    const std::int64_t id = co_await adding;
    hold.progress(i + 1, total);
    if (!*alive || !_view->isMounted()) co_return;
    IpImageEditState added{.imageId = id, .path = path};
    setMeasured(added, *size, ratio);
    _images.push_back(std::move(added));
    changed();
    if ((i + 1) % kYieldEvery == 0) {
      // Lets the list paint during a long import.
      auto yielding = clock->sleepFor(0);
      co_await yielding;
      if (!*alive) co_return;
    }
  }
  // Five new paths with two unreadable files give 3. If none could be read this is 0, and neither
  // the project count is updated nor the event sent.
  const int imported = total - int(unreadable.size());
  if (imported > 0) {
    auto counting = _deps.projects->updateProjectStats(projectId);
    co_await counting;
    if (!*alive) co_return;
    emitEvent("ip_images_imported");
  }
  if (!unreadable.empty()) {
    _view->showInfoBar(IpDetailView::Severity::Warning, unreadableImportTitle(imported, int(unreadable.size())),
                       photoFailureLines(unreadable));
  } else {
    _view->showInfoBar(IpDetailView::Severity::Success, QString(), QStringLiteral("成功导入%1张照片").arg(imported));
  }
  if (wasEmpty && !_images.empty()) {
    _currentIndex = 0;
    _fitRequested = true;
    changed();
    spawn(ensureCurrentDimensions());
  }
}

// The photo's pixel size, or why it cannot be read.
QCoro::Task<std::expected<bridge::ImageDimensions, QString>> IpProjectDetailState::readImportedSize(QString path) {
  // The exception becomes a value, so one broken file adds a line to the failure list instead of
  // ending the whole import.
  try {
    auto reading = _deps.service.getImageDimensions(path);
    co_return co_await reading;
  } catch (const std::exception& error) {
    co_return std::unexpected(errorText(error));
  }
}

// ---- selection, measuring and previews ----

void IpProjectDetailState::selectImage(int index) {
  // Choosing the photo already on show does nothing, so it causes no save, no refit and no project
  // write.
  if (index == _currentIndex || index < 0 || index >= int(_images.size())) return;
  // A stroke still being drawn belongs to the photo being left, so it is added there before the
  // index moves. A stroke without points is dropped.
  if (_currentStroke && !_currentStroke->points.empty()) {
    if (IpImageEditState* photo = mutableCurrent()) {
      photo->strokes.push_back(*_currentStroke);
      photo->redoStrokes.clear();
    }
  }
  _currentStroke.reset();
  spawn(logged(flushSaveCurrent(), QStringLiteral("保存笔画失败")));  // takes the photo being left at once
  // The save above has to start before this line, because flushSaveCurrent() picks its photo
  // through the current index. Swapped, it would save the newly chosen photo and leave the drawn
  // strokes unsaved. The project state is written after this line for the opposite reason: it has
  // to store the new id.
  _currentIndex = index;
  _fitRequested = true;
  _showOriginal = false;
  detachCurrentPreview();
  changed();
  syncProjectState();
  spawn(ensureCurrentDimensions());
  spawn(tryApplyCachedPreviewForCurrent());
  _view->scrollPhotoListTo(index);
}

void IpProjectDetailState::syncProjectState() {
  spawn(logged(writeProjectState(IpProjectChanges{.updatedAt = _deps.clock->now().toMSecsSinceEpoch(),
                                                  .currentSelectedImageId = currentId().value_or(0),
                                                  .brushRatio = _brushRatio}),
               QStringLiteral("保存项目状态失败")));
  emitEvent("ip_project_updated");
}

// The row is read first: the page's record holds the photo count of its opening, which imports and removals
// have changed since.
QCoro::Task<> IpProjectDetailState::writeProjectState(IpProjectChanges changes) {
  const std::shared_ptr<IpProjectRepository> projects = _deps.projects;
  auto reading = projects->getProject(_deps.project.id);
  const std::optional<IpProject> stored = co_await reading;
  // With no stored row there is nothing to update, and none is created.
  if (!stored) co_return;
  auto writing = projects->updateProject(stored->copyWith(changes));
  co_await writing;
}

// Measures the photo on show once. The id is kept so the size goes to the photo it was read for,
// even if the user has switched meanwhile, and a photo removed during the read is skipped.
QCoro::Task<> IpProjectDetailState::ensureCurrentDimensions() {
  const std::shared_ptr<bool> alive = _alive;
  const IpImageEditState* photo = current();
  if (!photo || photo->dimensionsLoaded) co_return;
  const std::int64_t id = photo->imageId;
  const double ratio = _view->devicePixelRatio();
  std::optional<QString> failure;
  bridge::ImageDimensions size;
  try {
    auto reading = _deps.service.getImageDimensions(photo->path);
    size = co_await reading;
  } catch (const std::exception& error) {
    failure = errorText(error);
  }
  if (!*alive || !_view->isMounted()) co_return;
  if (failure) {
    _view->showInfoBar(IpDetailView::Severity::Error, QStringLiteral("错误"), QStringLiteral("无法加载图片：") + *failure);
    co_return;
  }
  IpImageEditState* measured = find(id);
  if (!measured) co_return;
  setMeasured(*measured, size, ratio);
  // Display sizes are known only now, so the fit asked for at selection time is requested again.
  _fitRequested = true;
  changed();
}

// Measures a photo that need not be the one on show. Unlike ensureCurrentDimensions() it asks for
// no fit, and a failed read is only logged and returned as false, which leaves the message to the
// caller.
QCoro::Task<bool> IpProjectDetailState::ensureDimensionsForImage(std::int64_t imageId) {
  const std::shared_ptr<bool> alive = _alive;
  const IpImageEditState* photo = find(imageId);
  if (!photo) co_return false;
  if (photo->dimensionsLoaded) co_return true;
  const QString path = photo->path;
  const double ratio = _view->devicePixelRatio();
  try {
    auto reading = _deps.service.getImageDimensions(path);
    const bridge::ImageDimensions size = co_await reading;
    if (!*alive || !_view->isMounted()) co_return false;
    IpImageEditState* measured = find(imageId);
    if (!measured) co_return false;
    setMeasured(*measured, size, ratio);
    co_return true;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("读取尺寸失败: %1, %2").arg(path, errorText(error));
    co_return false;
  }
}

QCoro::Task<> IpProjectDetailState::tryApplyCachedPreviewForCurrent() {
  const std::shared_ptr<bool> alive = _alive;
  const IpImageEditState* photo = current();
  // Looks for a preview in three steps: whether the photo's edits allow a cached one at all, then
  // the memory cache, then the JPEG on disk. When the first step fails, the preview on show is
  // taken down, as it may belong to the previous photo.
  if (!photo || !previewCacheValidFor(*photo)) {
    if (_view->isMounted()) {
      detachCurrentPreview();
      changed();
    }
    co_return;
  }
  const std::int64_t id = photo->imageId;
  if (const IpCachedPreview* hit = _previewMemoryLru.get(id)) {
    if (_view->isMounted()) {
      attachCachedPreview(*hit);
      changed();
    }
    co_return;
  }
  auto reading = IpEditStore::loadPreviewJpegBytes(_deps.project.path, id);
  const std::optional<QByteArray> bytes = co_await reading;
  // The user may have chosen another photo during the read. Without the id test, this photo's
  // result would change what is shown for that one.
  if (!*alive || !_view->isMounted() || currentId() != id) co_return;
  if (!bytes) {
    detachCurrentPreview();
    changed();
    co_return;
  }
  std::optional<IpCachedPreview> preview = decodeJpegToCachedPreview(*bytes);
  if (!preview) co_return;
  storeCachedPreview(id, std::move(*preview));
  changed();
}

std::optional<IpCachedPreview> IpProjectDetailState::decodeJpegToCachedPreview(const QByteArray& bytes) {
  QImage image = QImage::fromData(bytes);
  // Bytes that Qt cannot decode give a null image. Returning nothing keeps such an image out of
  // the cache, where it would count as a hit.
  if (image.isNull()) return std::nullopt;
  return IpCachedPreview{.image = std::move(image)};
}

void IpProjectDetailState::storeCachedPreview(std::int64_t imageId, IpCachedPreview preview) {
  // Attached before the cache takes the preview, because the next line moves it away. A photo that
  // is not on show only gets its cache entry.
  if (currentId() == imageId) attachCachedPreview(preview);
  _previewMemoryLru.put(imageId, std::move(preview));
}

// QImage shares its pixels, so this copy is cheap, and the shown preview survives when its cache
// entry is removed.
void IpProjectDetailState::attachCachedPreview(const IpCachedPreview& preview) { _repairedPreview = preview.image; }

void IpProjectDetailState::detachCurrentPreview() { _repairedPreview.reset(); }

// ---- strokes and saving ----

void IpProjectDetailState::commitCurrentStrokeIfAny() {
  if (!_currentStroke || _currentStroke->points.empty()) return;
  IpImageEditState* photo = mutableCurrent();
  if (!photo) {
    _currentStroke.reset();
    return;
  }
  photo->strokes.push_back(std::move(*_currentStroke));
  // A new stroke ends the redo history: the undone strokes followed an older state, and bringing
  // them back would put them after the new one.
  photo->redoStrokes.clear();
  _currentStroke.reset();
  changed();
  scheduleSaveCurrent();
}

void IpProjectDetailState::scheduleSaveCurrent() {
  const std::optional<std::int64_t> id = currentId();
  if (!id) return;
  // The photo is taken now, so that a switch before the timer fires still writes the photo drawn on.
  _saveTimer = _deps.clock->singleShot(kSaveDelayMs, [this, imageId = *id] {
    _saveTimer.reset();
    spawn(logged(persistImageEdit(imageId, false), QStringLiteral("保存笔画失败")));
  });
}

QCoro::Task<> IpProjectDetailState::flushSaveCurrent(bool invalidatePreview) {
  // The delayed save is dropped because this one writes the same photo now, including its latest
  // strokes.
  _saveTimer.reset();
  const std::optional<std::int64_t> id = currentId();
  if (!id) co_return;
  auto persisting = persistImageEdit(*id, invalidatePreview);
  co_await persisting;
}

QCoro::Task<> IpProjectDetailState::persistImageEdit(std::int64_t imageId, bool invalidate) {
  const IpImageEditState* photo = find(imageId);
  if (!photo) co_return;
  // Taken before any wait: the files are written as the photo is now, also when the page goes meanwhile.
  IpImageEditData data = editDataFromState(*photo, _view->devicePixelRatio());
  if (invalidate) {
    // The old preview leaves memory before the write starts, so it cannot be picked up again while
    // the files are being changed.
    _previewMemoryLru.remove(imageId);
    if (currentId() == imageId) detachCurrentPreview();
  }
  auto writing = IpEditWrites::write(_writes, _deps.project.path, imageId, std::move(data), invalidate);
  co_await writing;
}

IpImageEditData IpProjectDetailState::editDataFromState(const IpImageEditState& state, double pixelRatio) {
  return IpImageEditData{.strokes = state.strokes,
                         .confirmedStrokeCount = state.confirmedStrokeCount,
                         .hasEdits = state.hasEdits,
                         .pixelRatio = pixelRatio};
}

// ---- editing ----

void IpProjectDetailState::undo() {
  IpImageEditState* photo = mutableCurrent();
  if (!photo) return;
  // While a stroke is being drawn, undo only discards it. It does not go to the redo list, and the
  // finished strokes stay as they are.
  if (_currentStroke) {
    _currentStroke.reset();
    changed();
    return;
  }
  if (photo->strokes.empty()) return;
  photo->redoStrokes.push_back(std::move(photo->strokes.back()));
  photo->strokes.pop_back();
  const int remaining = int(photo->strokes.size());
  // With 3 strokes of which 2 are confirmed, the first undo leaves 2, which is not below 2, so the
  // preview stays. The next leaves 1, so the confirmed count drops to 1 and the preview goes.
  const bool invalidated = remaining < photo->confirmedStrokeCount;
  if (invalidated) {
    // The preview covered the undone stroke: it is thrown away, not replaced by an older one.
    photo->confirmedStrokeCount = remaining;
    _previewMemoryLru.remove(photo->imageId);
    detachCurrentPreview();
    if (remaining == 0) photo->hasEdits = false;
  }
  changed();
  // Losing a confirmed stroke makes the stored preview outdated, so the save runs at once and
  // invalidates it. Otherwise the delayed save is enough.
  if (invalidated) {
    spawn(saveAndRepairAgain(photo->imageId));
  } else {
    scheduleSaveCurrent();
  }
}

// The strokes kept after the undo stay the photo's repair, which the export writes: once the stroke file
// holds them, they are repaired again so the canvas shows that repair rather than the untouched photo.
QCoro::Task<> IpProjectDetailState::saveAndRepairAgain(std::int64_t imageId) {
  const std::shared_ptr<bool> alive = _alive;
  co_await logged(flushSaveCurrent(true), QStringLiteral("保存笔画失败"));
  // The state may have moved on during the save. A repair starts only if the page is still there,
  // no run is active and no preview is on show. The next test adds that the same photo must be
  // selected and still have edits with matching strokes.
  if (!*alive || !_view->isMounted() || anyRunActive() || _repairedPreview) co_return;
  const IpImageEditState* photo = current();
  if (!photo || photo->imageId != imageId || !photo->hasEdits || !previewUpToDateFor(*photo)) co_return;
  co_await runInpaint();
}

void IpProjectDetailState::redo() {
  IpImageEditState* photo = mutableCurrent();
  if (!photo) return;
  // The confirmed count is not raised, so a stroke brought back counts as not yet repaired. After
  // undoing from 2 confirmed strokes to 1, a redo gives 2 strokes with 1 confirmed.
  if (!photo->redoStrokes.empty()) {
    photo->strokes.push_back(std::move(photo->redoStrokes.back()));
    photo->redoStrokes.pop_back();
  }
  changed();
  scheduleSaveCurrent();
}

void IpProjectDetailState::clearMask() {
  IpImageEditState* photo = mutableCurrent();
  if (!photo) return;
  photo->strokes.clear();
  _currentStroke.reset();
  // The redo list is emptied as well, so cleared strokes cannot be brought back with redo.
  photo->redoStrokes.clear();
  photo->confirmedStrokeCount = 0;
  photo->hasEdits = false;
  _previewMemoryLru.remove(photo->imageId);
  detachCurrentPreview();
  changed();
  spawn(logged(flushSaveCurrent(true), QStringLiteral("保存笔画失败")));
}

QCoro::Task<> IpProjectDetailState::removeImage(int index) {
  const std::shared_ptr<bool> alive = _alive;
  if (index < 0 || index >= int(_images.size())) co_return;
  // The index is only good until the first wait, so the photo is followed by its id from here on.
  const std::int64_t id = _images[std::size_t(index)].imageId;
  if (index == _currentIndex) {
    // Stops the waiting timer and finishes the write before the files are deleted, since a later
    // write for this photo could create them again.
    auto flushing = flushSaveCurrent();
    co_await flushing;
  } else {
    _saveTimer.reset();
  }
  if (!*alive) co_return;
  const std::shared_ptr<IpProjectRepository> projects = _deps.projects;
  const std::int64_t projectId = _deps.project.id;
  auto deleting = _deps.images->deleteImage(id);
  co_await deleting;
  auto deletingFiles = IpEditStore::deleteImageFiles(_deps.project.path, id);
  co_await deletingFiles;
  if (*alive) emitEvent("ip_images_deleted");
  auto counting = projects->updateProjectStats(projectId);
  co_await counting;
  if (!*alive || !_view->isMounted()) co_return;
  // The list may have changed during the waits, so the position is looked up again. If the photo
  // is already gone, nothing is left to do.
  const auto position = std::ranges::find(_images, id, &IpImageEditState::imageId);
  if (position == _images.end()) co_return;
  const int removed = int(position - _images.begin());
  if (currentId() == id) detachCurrentPreview();
  _images.erase(position);
  _previewMemoryLru.remove(id);
  const int count = int(_images.size());
  if (count > 0) {
    // With photo 3 selected, removing photo 1 gives 2, the same photo at its new place. Removing
    // photo 3 itself also gives 2, its left neighbour. Removing photo 0 while it is selected gives
    // -1, which the next line raises to 0.
    const int next = _currentIndex < removed ? _currentIndex : _currentIndex - 1;
    _currentIndex = std::min(count - 1, std::max(0, next));
    _fitRequested = true;
  } else {
    _currentIndex = 0;
    _currentStroke.reset();
  }
  // Taken down even when another photo was removed. The cached preview of the selected photo is
  // put back by the task started below.
  detachCurrentPreview();
  changed();
  syncProjectState();
  if (count == 0) co_return;
  spawn(ensureCurrentDimensions());
  spawn(tryApplyCachedPreviewForCurrent());
}

QCoro::Task<> IpProjectDetailState::tryClose() {
  const std::shared_ptr<bool> alive = _alive;
  // During a run the user has to confirm, and the page then closes after flagging the cancel,
  // without saving strokes. With no run active, strokes are flushed and the project state is
  // written before the page is popped.
  if (anyRunActive()) {
    auto asking = _view->confirm(QStringLiteral("确定关闭吗？"), QStringLiteral("关闭后将停止当前任务"));
    const bool confirmed = co_await asking;
    if (!*alive || !confirmed) co_return;
    _cancelRequested = true;
    endProgressHold();
    if (_view->isMounted()) _view->popPage();
    co_return;
  }
  auto flushing = flushSaveCurrent();
  co_await flushing;
  if (!*alive) co_return;
  syncProjectState();
  if (_view->isMounted()) _view->popPage();
}

void IpProjectDetailState::onFocusLost() {
  // Brush repeat stops whether or not the original is showing. The repaint below is needed only
  // when the view goes back from the original.
  _view->stopBrushRepeat();
  if (!_showOriginal) return;
  _showOriginal = false;
  changed();
}

void IpProjectDetailState::dispose() {
  _cancelRequested = true;
  _view->stopBrushRepeat();
  _saveTimer.reset();
  detachCurrentPreview();
  _previewMemoryLru.clear();
  // The remaining holds are ended on the real view, so this loop has to come before _view is
  // switched. Afterwards the count is 0 and a late endProgressHold() does nothing.
  for (; _progressHolds > 0; --_progressHolds) _view->endProgress();
  _view = &goneView();
  spawn(logged(
      [](InpaintService& service) -> QCoro::Task<> {
        // The service comes in as a parameter and not as a capture: parameters are kept in the
        // coroutine frame, while captures would vanish with the temporary lambda at the first
        // wait. The service is held by reference, so it has to outlive this release.
        auto releasing = service.releaseEngine();
        co_await releasing;
      }(_deps.service),
      QStringLiteral("释放模型失败")));
}
