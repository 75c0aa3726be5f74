/*
 * Keeps the detail page's photos, the selection and the per-photo edit flags, and fills them from
 * the repositories. Events, taps and timers launch coroutines through _start, which holds the
 * tasks until they finish. Calls to initData queue behind one another, and each reads the photos
 * and edit state, drops the face cache and then looks for the least defective photo. After a
 * suspension the code asks its work ticket before touching the members, so a result that arrives
 * after closing is dropped. The selection is one main index plus extra indices, and the main index
 * must never be among the extras.
 */
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/service/ogp_ai_inpaint_service.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/shared_completion.h"
#include "utils/view_util.h"

namespace {

// Both events carry a project id, which onInit compares with this controller's own.
const QString kImagesImported = QStringLiteral("ogp_images_imported");
const QString kImagesDeleted = QStringLiteral("ogp_images_deleted");

// An already completed link, so the first initData in the chain has nothing to wait for.
std::shared_ptr<SharedCompletion> ogpDetailCompleted() {
  auto done = std::make_shared<SharedCompletion>();
  done->complete();
  return done;
}

}  // namespace

// Members are initialised in the order they are declared, so _deps must be declared before
// _repositories, which is built from it. The parameter deps has been moved from by then and can't
// be used in its place.
OgpProjectDetailController::OgpProjectDetailController(OgpProject project, OgpProjectDetailControllerDeps deps,
                                                       QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _deps(std::move(deps)),
      _repositories(std::make_unique<Repositories>(_deps.database, _deps.importEngine, _deps.clock)),
      _initDataChain(ogpDetailCompleted()) {
  _loadAiInpaintStoredSettings();
}

// Defaulted here, where the repositories header is included, because destroying the owned
// Repositories needs its complete type.
OgpProjectDetailController::~OgpProjectDetailController() = default;

void OgpProjectDetailController::onInit() {
  // A page that starts on the repaint tool while the feature is switched off falls back to plain
  // selection.
  if (!_aiInpaintEnabled() && _retouchTool == OgpRetouchTool::aiInpaint) _retouchTool = OgpRetouchTool::select;
  _start(reloadAiImageApiSettings());
  const std::int64_t projectId = _project.id;
  const auto forThisProject = [projectId](const QVariant& value) { return value.toLongLong() == projectId; };
  _subscriptions.push_back(_deps.events.on(kImagesImported, [this, forThisProject](const QVariant& value) {
    if (!forThisProject(value)) return;
    // The completion must be in place before the handler starts, because the handler reads it in
    // its first steps. A second import puts in a new one, while the first handler still holds its
    // own.
    auto refresh = std::make_shared<SharedCompletion>();
    _importRefresh = refresh;
    _start(_handleImagesImported());
  }));
  _subscriptions.push_back(_deps.events.on(kImagesDeleted, [this, forThisProject](const QVariant& value) {
    if (forThisProject(value)) _start(initData());
  }));
  // The first load runs on the next turn of the event loop, after the page has been built.
  QPointer<OgpProjectDetailController> self(this);
  QTimer::singleShot(0, this, [this, self] {
    if (self) _start(initData());
  });
}

// Closing the work comes first, so that running coroutines see a dead ticket on resuming and no
// info bar is shown from here on.
void OgpProjectDetailController::onClose() {
  _work.close();
  _subscriptions.clear();
  if (_isAddingFaces) cancelManualAddFace();
  // Strokes still waiting for their timer are saved now. The ids are copied out first because the
  // timers are dropped before the flush.
  std::vector<std::int64_t> pendingSaves;
  for (const auto& [imageId, timer] : _strokeSaveTimers) pendingSaves.push_back(imageId);
  _strokeSaveTimers.clear();
  for (std::int64_t imageId : pendingSaves) _flushStrokesNow(imageId);
  // The engine is a parameter, not a capture: the lambda object dies at the end of this statement,
  // while its coroutine may still be suspended and would read captures from freed memory.
  _start([](OgpDetailEngine& engine) -> QCoro::Task<> {
    try {
      co_await engine.clearPreviewBaseCache();
    } catch (...) {
    }
  }(_deps.engine));
}

// When deleteOwnerWhenIdle returns true, the pointer gives up ownership here; otherwise the
// unique_ptr deletes the controller on return.
void OgpProjectDetailController::release(std::unique_ptr<RegisteredController> self) {
  if (_work.deleteOwnerWhenIdle()) (void)self.release();  // deletes itself after its last run
}

// Finished tasks are swept out at each start, so the list doesn't grow with the life of the page.
void OgpProjectDetailController::_start(QCoro::Task<> task) {
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

// Waits until no started task is left, including those started during the wait. Each task leaves
// the list before it is awaited, since _start may change the vector meanwhile, and the QPointer is
// asked again on each turn because the controller may be deleted in between. A failing task
// doesn't stop the rest.
QCoro::Task<> OgpProjectDetailController::idle() {
  QPointer<OgpProjectDetailController> self(this);
  while (self && !_pending.empty()) {
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    try {
      co_await next;
    } catch (...) {
    }
  }
}

void OgpProjectDetailController::_log(const QString& text) const {
  if (_deps.debugLog) {
    _deps.debugLog(text);
  } else {
    qDebug().noquote() << text;
  }
}

void OgpProjectDetailController::_inform(const InfoBarOptions& options) {
  if (!_work.isClosed()) _deps.view.showInfoBar(options);
}

void OgpProjectDetailController::_showError(const QString& title, const QString& text) {
  _inform({text, title, InfoBarSeverity::Error, std::nullopt});
}

// ---- Loading ----

QCoro::Task<> OgpProjectDetailController::initData(bool selectLeastDefect) {
  const WorkTicket self = _work.ticket();
  // The link is swapped before the first suspension, so loads run in call order: with calls A, B
  // and C, B waits for A's completion and C for B's.
  std::shared_ptr<SharedCompletion> previous = _initDataChain;
  auto mine = std::make_shared<SharedCompletion>();
  _initDataChain = mine;
  try {
    co_await SharedCompletion::wait(previous);
  } catch (...) {
  }
  // The failure is held back until this link is complete; rethrowing earlier would leave the next
  // load waiting forever. A closed page skips its load but still completes the link.
  std::exception_ptr failure;
  if (self) {
    try {
      co_await _initDataCore(selectLeastDefect);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  mine->complete();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> OgpProjectDetailController::_readImagesAndState() {
  const WorkTicket self = _work.ticket();
  const std::int64_t projectId = _project.id;
  auto reading = _repositories->images.getProjectImages(projectId);
  std::vector<OgpImageModel> images = co_await reading;
  if (!self) co_return;  // closed while the photos were read
  auto readingProject = _repositories->projects.getProject(projectId);
  std::optional<OgpProject> fresh = co_await readingProject;
  if (!self) co_return;
  // Both reads are finished before either member changes, so closing in between leaves the old
  // photos and project together. A project that is no longer found keeps its former value.
  _images = std::move(images);
  if (fresh) _project = *fresh;
  co_await _loadReplacementState();
  if (!self) co_return;
  // Previews of photos no longer in the list are dropped; this needs the new _images already in
  // place.
  std::erase_if(_fusedPreviewRgba, [this](const auto& entry) { return !_imageById(entry.first); });
  _clampSelection();
}

// Brings the selection back in range after the list changed. With photo 4 of five selected and
// extras 1, 2 and 3, a list cut to three gives main index 2 and extra 1: 3 is out of range and 2
// is now the main one. An empty list gives index 0. The order list is trimmed last, against the
// cleaned set.
void OgpProjectDetailController::_clampSelection() {
  const int count = static_cast<int>(_images.size());
  if (_selectedIndex >= count) _selectedIndex = std::max(0, count - 1);
  std::erase_if(_extraSelectedIndices, [this, count](int i) { return i < 0 || i >= count || i == _selectedIndex; });
  std::erase_if(_extraSelectionOrder, [this](int i) { return !_extraSelectedIndices.contains(i); });
}

QCoro::Task<> OgpProjectDetailController::_initDataCore(bool selectLeastDefect) {
  const WorkTicket self = _work.ticket();
  // The loading state shows only when there is nothing to look at yet; a reload keeps the present
  // photos on screen.
  if (_images.empty()) {
    _isLoading = true;
    _notify();
  }
  try {
    co_await _readImagesAndState();
    if (!self) co_return;
    clearFaceCache();
    ++_faceDataVersion;
  } catch (...) {
    // A failed read is reported and not rethrown, so the steps below still run and end the loading
    // state, with whatever photos are held.
    const QString text = ogpErrorText(std::current_exception());
    if (!self) co_return;
    _log(QStringLiteral("OGP initData failed(projectId=%1): %2\n").arg(_project.id).arg(text));
    _showError(QStringLiteral("加载失败"), text);
  }
  _isLoading = false;
  _notify();
  if (_images.empty()) _maybeWarmupImportModels();
  _afterPreviewChanged();
  // With selectLeastDefect the caller waits until the choice is made, so an import counts as
  // finished only after that. Otherwise the search runs in the background and leaves the selection
  // alone.
  if (selectLeastDefect) {
    co_await _refreshLeastDefectImage(true);
  } else {
    _start(_refreshLeastDefectImage(false));
  }
}

void OgpProjectDetailController::_afterPreviewChanged() {
  _start(_warmOgpPreviewBaseForSelected());
  _start(_hydrateFusedPreviewForSelected());
}

QCoro::Task<> OgpProjectDetailController::_reloadImagesKeepSelection(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  co_await _readImagesAndState();
  if (!self) co_return;
  // The photo is found again by id because its index may have moved: one at index 3 sits at 2 once
  // an earlier photo is gone. If it is no longer there, the already clamped index stands.
  const auto it = std::ranges::find(_images, imageId, &OgpImageModel::id);
  if (it != _images.end()) {
    _selectedIndex = static_cast<int>(it - _images.begin());
    // The new main index may also be among the extras, so they are cleaned once more.
    _clampSelection();
  }
  _notify();
  _afterPreviewChanged();
}

QCoro::Task<> OgpProjectDetailController::_handleImagesImported() {
  const WorkTicket self = _work.ticket();
  // This run's own completion is held locally, as a later import may replace the member during the
  // load.
  std::shared_ptr<SharedCompletion> refresh = _importRefresh;
  std::exception_ptr failure;
  try {
    co_await initData(true);
  } catch (...) {
    failure = std::current_exception();
  }
  // Only a completion that is still the current one is cleared, so a newer import keeps its own.
  // Completing comes after and doesn't depend on the ticket, so waiters are released, with the
  // failure if there was one, even when the page has closed.
  if (self && _importRefresh == refresh) _importRefresh.reset();
  if (refresh) refresh->complete(failure);
}

QCoro::Task<> OgpProjectDetailController::_refreshLeastDefectImage(bool select) {
  const WorkTicket self = _work.ticket();
  // Without clustering or without photos there is no least defective photo, and an earlier choice
  // is cleared.
  if (!_project.isClustered || _images.empty()) {
    _leastDefectImageId.reset();
    _notify();
    co_return;
  }
  auto loading = _loadAllFacesByImageId();
  const std::map<std::int64_t, std::vector<OgpFaceModel>> faces = co_await loading;
  if (!self) co_return;
  const std::optional<OgpImageModel> picked = ogpPickLeastDefectImage(faces, _images);
  _leastDefectImageId = picked ? std::optional(picked->id) : std::nullopt;
  if (select && picked) {
    const auto it = std::ranges::find(_images, picked->id, &OgpImageModel::id);
    const int index = static_cast<int>(it - _images.begin());
    if (it != _images.end() && index != _selectedIndex) {
      // A new main photo drops the extras and the clone source, which belonged to the former
      // selection.
      _selectedIndex = index;
      _extraSelectedIndices.clear();
      _extraSelectionOrder.clear();
      _cloneStampSource.reset();
      _afterPreviewChanged();
    }
  }
  _notify();
}

QCoro::Task<std::map<std::int64_t, std::vector<OgpFaceModel>>> OgpProjectDetailController::_loadAllFacesByImageId() {
  const WorkTicket self = _work.ticket();
  auto readingBaked = _repositories->bakedImages.imageIdsWithBakedInProject(_project.id);
  QSet<std::int64_t> baked = co_await readingBaked;
  if (!self) co_return {};
  _imagesWithBaked = baked;
  std::map<std::int64_t, std::vector<OgpFaceModel>> result;
  // The loop runs over a copy because _images may be replaced while a photo's faces are being
  // read.
  const std::vector<OgpImageModel> images = _images;
  for (const OgpImageModel& image : images) {
    // A baked photo has its own face rows, detected on the baked image; the others use the
    // clustered faces.
    auto reading = baked.contains(image.id) ? _repositories->bakedFaces.getFacesForImage(image.id)
                                            : _repositories->clusters.getFacesForImage(image.id);
    std::vector<OgpFaceModel> faces = co_await reading;
    if (!self) co_return {};
    std::ranges::sort(faces, {}, &OgpFaceModel::id);
    _facesByImageId[image.id] = faces;
    result[image.id] = std::move(faces);
  }
  co_return result;
}

// The in-memory set answers first; the repository is asked only when the photo isn't in it, which
// may just mean the set hasn't been loaded yet.
QCoro::Task<bool> OgpProjectDetailController::_imageUsesBakedFaces(std::int64_t imageId) {
  if (_imagesWithBaked.contains(imageId)) co_return true;
  auto reading = _repositories->bakedImages.getByImageId(imageId);
  co_return (co_await reading).has_value();
}

QCoro::Task<std::vector<OgpFaceModel>> OgpProjectDetailController::facesOnImage(std::int64_t imageId) {
  if (const auto it = _facesByImageId.find(imageId); it != _facesByImageId.end()) {
    // A named copy: the cache's list must not be moved out by the co_return.
    std::vector<OgpFaceModel> cached = it->second;
    co_return cached;
  }
  const WorkTicket self = _work.ticket();
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  if (!self) co_return {};
  auto reading = baked ? _repositories->bakedFaces.getFacesForImage(imageId)
                       : _repositories->clusters.getFacesForImage(imageId);
  std::vector<OgpFaceModel> faces = co_await reading;
  // After closing, the faces are still returned but no longer cached.
  if (self) _facesByImageId[imageId] = faces;
  co_return faces;
}

void OgpProjectDetailController::clearFaceCache() { _facesByImageId.clear(); }

// The five reads go into locals and the members are then assigned without a suspension in between,
// so nobody sees new flags beside old replacement sources. A page closed midway keeps the old
// state as a whole.
QCoro::Task<> OgpProjectDetailController::_loadReplacementState() {
  const WorkTicket self = _work.ticket();
  const std::int64_t projectId = _project.id;
  auto readingSources = _repositories->replacements.mapForProject(projectId);
  auto sources = co_await readingSources;
  if (!self) co_return;  // each read below asks the controller's repositories
  auto readingRanges = _repositories->replacements.replaceRangeMapForProject(projectId);
  auto ranges = co_await readingRanges;
  if (!self) co_return;
  auto readingReplaced = _repositories->replacements.imageIdsWithReplacementsInProject(projectId);
  auto replaced = co_await readingReplaced;
  if (!self) co_return;
  auto readingRepainted = _repositories->aiEdits.imageIdsWithEditsInProject(projectId);
  auto repainted = co_await readingRepainted;
  if (!self) co_return;
  auto readingBaked = _repositories->bakedImages.imageIdsWithBakedInProject(projectId);
  auto baked = co_await readingBaked;
  if (!self) co_return;
  _imagesWithBaked = std::move(baked);
  _replacementSourceByTarget = std::move(sources);
  _replaceRangeByTarget = std::move(ranges);
  _imagesWithReplacements = std::move(replaced);
  _imagesWithAiEdits = std::move(repainted);
  for (const OgpImageModel& image : _images) _purgeLegacyAiRetouchPreview(image.id);
}

QCoro::Task<> OgpProjectDetailController::_refreshImageEditFlags(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  if (!self) co_return;
  // The baked answer has to be known first, because it is an argument of the replacement query.
  auto readingReplaced = _repositories->replacements.imageHasReplacements(imageId, baked);
  const bool replaced = co_await readingReplaced;
  if (!self) co_return;
  auto readingRepainted = _repositories->aiEdits.imageHasEdits(imageId);
  const bool repainted = co_await readingRepainted;
  if (!self) co_return;
  if (replaced) {
    _imagesWithReplacements.insert(imageId);
  } else {
    _imagesWithReplacements.remove(imageId);
  }
  if (repainted) {
    _imagesWithAiEdits.insert(imageId);
  } else {
    _imagesWithAiEdits.remove(imageId);
  }
}

void OgpProjectDetailController::_maybeWarmupImportModels() {
  if (_importWarmupStarted) return;
  // Set before the start, so later calls do nothing, even if the warmup fails.
  _importWarmupStarted = true;
  _start([](OgpDetailEngine& engine) -> QCoro::Task<> {
    try {
      co_await engine.warmupImportModels();
    } catch (...) {
    }
  }(_deps.engine));
}

// ---- Selection ----

std::optional<OgpImageModel> OgpProjectDetailController::selectedImage() const {
  // Clamps on reading as well: index 5 with three photos gives the last one, so a stale index
  // can't read past the list.
  if (_images.empty()) return std::nullopt;
  const int last = static_cast<int>(_images.size()) - 1;
  return _images[static_cast<std::size_t>(std::max(0, std::min(_selectedIndex, last)))];
}

std::optional<OgpImageModel> OgpProjectDetailController::_imageById(std::int64_t imageId) const {
  const auto it = std::ranges::find(_images, imageId, &OgpImageModel::id);
  if (it == _images.end()) return std::nullopt;
  return *it;
}

// The list is tried first. The repository lookup also takes the project id and serves photos that
// the list doesn't hold.
QCoro::Task<std::optional<OgpImageModel>> OgpProjectDetailController::_resolveImage(std::int64_t imageId) {
  if (std::optional<OgpImageModel> listed = _imageById(imageId)) co_return listed;
  auto reading = _repositories->images.getImageById(imageId, _project.id);
  co_return co_await reading;
}

namespace {

struct OgpThumbTapModifiers {
  bool shift = false;
  bool toggle = false;
};

OgpThumbTapModifiers ogpThumbTapModifiers(Qt::KeyboardModifiers modifiers) {
  // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier, so
  // either one toggles there.
  return {modifiers.testFlag(Qt::ShiftModifier),
          modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier)};
}

}  // namespace

// Foretells whether handleThumbTap would change the main photo, without changing anything. Its
// three cases mirror the branches there and must be changed along with them.
bool OgpProjectDetailController::thumbTapWouldChangePreview(int index) const {
  if (index < 0 || index >= static_cast<int>(_images.size())) return false;
  const OgpThumbTapModifiers mods = ogpThumbTapModifiers(
      _deps.keyboardModifiers ? _deps.keyboardModifiers() : QGuiApplication::queryKeyboardModifiers());
  if (mods.shift) return false;
  if (mods.toggle) return index == _selectedIndex && !_extraSelectedIndices.empty();
  return index != _selectedIndex;
}

void OgpProjectDetailController::handleThumbTap(int index) {
  if (index < 0 || index >= static_cast<int>(_images.size())) return;
  const OgpThumbTapModifiers mods = ogpThumbTapModifiers(
      _deps.keyboardModifiers ? _deps.keyboardModifiers() : QGuiApplication::queryKeyboardModifiers());
  const int before = _selectedIndex;
  // The set and the order list are changed together; the insert check keeps an index from being
  // listed twice in the order.
  const auto addExtra = [this](int i) {
    if (_extraSelectedIndices.insert(i).second) _extraSelectionOrder.push_back(i);
  };
  const auto removeExtra = [this](int i) {
    _extraSelectedIndices.erase(i);
    std::erase(_extraSelectionOrder, i);
  };
  // Shift selects the range from the main photo to the tapped one and leaves the main photo as it
  // is: main 2 and a tap on 5 give extras 3, 4 and 5. Tapping the main photo itself just clears
  // the extras.
  if (mods.shift) {
    _extraSelectedIndices.clear();
    _extraSelectionOrder.clear();
    if (index != _selectedIndex) {
      for (int i = std::min(index, _selectedIndex); i <= std::max(index, _selectedIndex); ++i) {
        if (i != _selectedIndex) addExtra(i);
      }
    }
  } else if (!mods.toggle) {
    // A plain tap on an extra trades places with the main photo and keeps the group: main 2 with
    // extras 4 and 5, tapped on 4, becomes main 4 with extras 5 and 2. A tap outside the group
    // dissolves it.
    if (_extraSelectedIndices.contains(index)) {
      removeExtra(index);
      addExtra(_selectedIndex);
      _selectedIndex = index;
    } else if (index != _selectedIndex) {
      _extraSelectedIndices.clear();
      _extraSelectionOrder.clear();
      _selectedIndex = index;
    }
  } else if (index == _selectedIndex) {
    if (!_extraSelectedIndices.empty()) {
      // Toggling off the main photo promotes the first extra in the set's order, not the one added
      // first. It is copied because removeExtra erases the element. With no extras the tap does
      // nothing, so one photo stays selected.
      const int next = *_extraSelectedIndices.begin();
      removeExtra(next);
      _selectedIndex = next;
    }
  } else if (_extraSelectedIndices.contains(index)) {
    removeExtra(index);
  } else {
    addExtra(index);
  }
  if (_selectedIndex != before) {
    // The clone source and the eraser's protection shape are tied to the photo just left, so they
    // go before the new preview is prepared.
    clearFaceCache();
    _cloneStampSource.reset();
    _eraserProtectionShape.reset();
    _afterPreviewChanged();
    const std::int64_t imageId = _images[static_cast<std::size_t>(_selectedIndex)].id;
    // Controller and id are passed as parameters for the same lifetime reason as in onClose. A
    // failed stroke load is swallowed and doesn't disturb the selection.
    _start([](OgpProjectDetailController* controller, std::int64_t id) -> QCoro::Task<> {
      try {
        co_await controller->ensureCloneStampStrokesLoaded(id);
      } catch (...) {
      }
    }(this, imageId));
  }
  removeExtra(_selectedIndex);
  _notify();
}

QCoro::Task<> OgpProjectDetailController::setImageStarRating(std::int64_t imageId, int rating) {
  const WorkTicket self = _work.ticket();
  const int stored = OgpImageModel::clampStarRating(rating);
  // The clamped value is written first and shown second, so a failing write leaves the list with
  // the old rating.
  auto writing = _repositories->images.updateImageStarRating(imageId, stored);
  co_await writing;
  if (!self) co_return;
  std::vector<OgpImageModel> images = _images;
  for (OgpImageModel& image : images) {
    if (image.id == imageId) image = image.withStarRating(stored);
  }
  _images = std::move(images);
  _notify();
}

// An item outside the selection is deleted alone; one inside it stands for the whole selection,
// main photo first and extras in the order they were added. With main 2 and extras added as 5 then
// 3, index 3 gives photos 2, 5 and 3, while index 0 gives just photo 0. An index out of range
// gives an empty list.
std::vector<std::int64_t> OgpProjectDetailController::imageIdsToDeleteForItem(int index) const {
  const int count = static_cast<int>(_images.size());
  if (index < 0 || index >= count) return {};
  const auto idAt = [this](int i) { return _images[static_cast<std::size_t>(i)].id; };
  if (index != _selectedIndex && !_extraSelectedIndices.contains(index)) return {idAt(index)};
  std::vector<std::int64_t> ids;
  if (_selectedIndex >= 0 && _selectedIndex < count) ids.push_back(idAt(_selectedIndex));
  for (int i : _extraSelectionOrder) {
    if (i >= 0 && i < count) ids.push_back(idAt(i));
  }
  return ids;
}

// Having been baked doesn't count as edited: a bake discards its edits, so the photo reads as
// unedited until something new is done to it.
bool OgpProjectDetailController::imageIsEdited(std::int64_t imageId) const {
  return _imagesWithReplacements.contains(imageId) || _imagesWithAiEdits.contains(imageId) ||
         hasRetouchEditsFor(imageId);
}

int OgpProjectDetailController::editedImageCount() const {
  return static_cast<int>(
      std::ranges::count_if(_images, [this](const OgpImageModel& image) { return imageIsEdited(image.id); }));
}

bool OgpProjectDetailController::_aiInpaintEnabled() const {
  // An injected configuration takes precedence over the shared instance.
  const AiInpaintRemoteConfig& config = _deps.aiInpaintConfig ? *_deps.aiInpaintConfig : AiInpaintRemoteConfig::instance();
  return config.aiInpaintEnabled();
}
