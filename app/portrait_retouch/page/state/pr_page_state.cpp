/*
 * Holds the retouch page's photos, current index, selection, panel and the adjust state of the
 * current photo, and turns edits into sidecar writes, undo steps and preview events. Loading goes
 * from the project's rows to the current photo's sidecar and then to the preview; panel reports
 * are refused until the sidecar is in. Slow work runs detached through _start and holds a
 * QPointer, since the page can be closed or destroyed during a wait. Generation counters let a
 * newer load overtake an older one. start opens this cycle and dispose ends it.
 */
#include "portrait_retouch/page/state/pr_page_state.h"

#include <QDir>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <utility>

#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "utils/shared_completion.h"

namespace {

// Never yields Crop: 0 and below give the colour panel, 1 and above the portrait panel, so a
// stored row cannot open the page in crop mode.
PrPanel storedPanel(std::int64_t stored) { return stored <= 0 ? PrPanel::Color : PrPanel::Portrait; }

// An exception_ptr can be read only by rethrowing it. The pointer must hold a std::exception, as
// the one kept by _ensureRetouchPack does; other types would pass through.
QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

}  // namespace

// Lets the next sidecar write go, however this one ends.
struct PrPageState::SaveTurn {
  std::shared_ptr<SharedCompletion> completion;
  ~SaveTurn() { completion->complete(); }
};

// The repositories read the member _deps, as the parameter has been moved from. Members are
// initialised in declaration order, so _deps has to be declared before them.
PrPageState::PrPageState(PrPageStateDeps deps, PrProject project, QObject* parent)
    : QObject(parent),
      _deps(std::move(deps)),
      _project(std::move(project)),
      _images(std::make_unique<PrImageRepository>(_deps.database, _deps.clock)),
      _projects(std::make_unique<PrProjectRepository>(_deps.database, _deps.clock)),
      _presets(std::make_unique<PrPresetRepository>(_deps.database, _deps.clock)) {}

PrPageState::~PrPageState() = default;

QString PrPageState::cacheDir() const { return _project.path + QStringLiteral("/cache"); }

// Returns a copy, which outlives a reload of _photos. _currentIndex must be in range whenever
// there are photos; reloadPhotos clamps it for that reason.
std::optional<PrImage> PrPageState::currentPhoto() const {
  if (!_hasPhotos()) return std::nullopt;
  return _photos[static_cast<std::size_t>(_currentIndex)];
}

// _mounted is set first, because the first load and the deferred actions give up without it.
void PrPageState::start(QStringList initialImportPaths) {
  _mounted = true;
  _afterFrame([this] { _start(_ensureRetouchPack()); });
  _start(_firstLoad(std::move(initialImportPaths)));
  // The handlers capture this, so the subscriptions must not outlive the page; dispose clears
  // them.
  _subscriptions.push_back(
      _deps.events.on(QString::fromLatin1(kPrResetAllEffects), [this](const QVariant&) { _onResetAllEffects(); }));
  _subscriptions.push_back(
      _deps.events.on(QString::fromLatin1(kPrApplyPreset), [this](const QVariant& payload) { _onApplyPreset(payload); }));
  _subscriptions.push_back(_deps.events.on(QString::fromLatin1(kPrPhotosAppendRequest),
                                           [this](const QVariant& payload) { _onPhotosAppendRequest(payload); }));
}

// A second call returns at once. _mounted drops first, so tasks and frame actions that check it
// later leave the state alone. _isExporting is written directly because setExporting would emit
// changed().
void PrPageState::dispose() {
  if (!_mounted) return;
  _mounted = false;
  _subscriptions.clear();
  _work.cancelFrames();
  _isExporting = false;
  _undoRedo.clear();
  // Ends a compare still in progress, so that the listeners are not left showing the original.
  releaseCompare();
  if (_deps.cleanupDiskCache) {
    // Trimming is housekeeping: its failure must not keep the page from closing.
    _start([](auto cleanup, QString dir) -> QCoro::Task<> {
      try {
        co_await cleanup(dir);
      } catch (const std::exception&) {
      }
    }(_deps.cleanupDiskCache, cacheDir()));
  }
  if (_deps.releasePack) _deps.releasePack();
}

QCoro::Task<> PrPageState::idle() { return _work.idle(); }

void PrPageState::_start(QCoro::Task<> task) { _work.start(std::move(task)); }

// _mounted is tested when the frame comes, not when the action is queued, as the page can close in
// between.
void PrPageState::_afterFrame(std::function<void()> action) {
  _work.afterFrame([this, action = std::move(action)] {
    if (_mounted) action();
  });
}

void PrPageState::setExporting(bool exporting) {
  _isExporting = exporting;
  Q_EMIT changed();
}

void PrPageState::setSyncing(bool syncing) {
  _isSyncing = syncing;
  Q_EMIT changed();
}

// Clears the flag but does not itself end the loop in _exportPhotos, which watches the job's own
// isCancelled.
QCoro::Task<> PrPageState::cancelTask() {
  QPointer<PrPageState> self(this);
  if (_deps.cancelExport) co_await _deps.cancelExport();
  if (self && _isExporting) setExporting(false);
}

// An unknown id gives 0, the first photo, so a stored selection that has since been deleted still
// opens the page on something.
int PrPageState::_indexOfImageId(std::int64_t imageId) const {
  const auto found = std::ranges::find(_photos, imageId, &PrImage::id);
  return found == _photos.end() ? 0 : static_cast<int>(found - _photos.begin());
}

bool PrPageState::_previewWithinVisibleList() const {
  if (!_hasPhotos()) return false;
  // No reported order hides nothing, whereas a reported empty order hides every photo.
  if (!_visibleOrder) return true;
  return std::ranges::find(*_visibleOrder, _currentIndex) != _visibleOrder->end();
}

void PrPageState::_setAdjustState(PrAdjustStatePtr state) {
  _adjustState = std::move(state);
  Q_EMIT changed();
}

// Records the state as it is after a change, so _adjustState has to be set before the call.
void PrPageState::_pushHistory() {
  if (const auto photo = currentPhoto()) _undoRedo.push(photo->id, _adjustState);
}

// Entries exist only for photos with something to show; erasing the rest lets a missing id mean
// "nothing".
void PrPageState::_updateCropDisplayInfo(std::int64_t imageId, const PrAdjustState& state) {
  const CropDisplayInfo info = CropDisplayInfo::fromState(state);
  if (info.hasAny()) {
    _cropDisplayInfos[imageId] = info;
  } else {
    _cropDisplayInfos.erase(imageId);
  }
}

QCoro::Task<> PrPageState::_firstLoad(QStringList initialImportPaths) {
  QPointer<PrPageState> self(this);
  co_await _loadPhotos();
  if (!self || !_mounted || initialImportPaths.isEmpty()) co_return;
  // The import starts only after the rows are loaded, because importPaths compares the new paths
  // with _photos.
  _afterFrame([this, paths = std::move(initialImportPaths)] { _startImport(importPaths(paths)); });
}

QCoro::Task<> PrPageState::_loadPhotos() {
  QPointer<PrPageState> self(this);
  std::vector<PrImage> rows = co_await _images->getProjectImages(_project.id);
  std::optional<PrProject> row = co_await _projects->getProject(_project.id);
  if (!self || !_mounted) co_return;
  // The row just read wins over _project, which was handed over when the page was built and serves
  // only if the row is missing.
  const std::int64_t openId = row ? row->currentSelectedImageId : _project.currentSelectedImageId;
  const PrPanel panel = row ? storedPanel(row->currentPanel) : PrPanel::Portrait;
  if (row && row->realtimeColorAdjust) {
    co_await _projects->updateProject(row->copyWith(
        {.updatedAt = _deps.clock->now().toMSecsSinceEpoch(), .realtimeColorAdjust = false}));
    if (!self || !_mounted) co_return;
  }
  // Rows, index and panel change without a wait between them, so listeners of changed() do not see
  // an index that belongs to other rows.
  _photos = std::move(rows);
  _currentIndex = _indexOfImageId(openId);
  _currentPanel = _panelBeforeCrop = panel;
  Q_EMIT changed();
  _startShootBackfillFor(_photos);
  co_await _loadCurrentXmp();
  if (!self || !_mounted) co_return;
  _start(_loadAllCropDisplayInfo());
  if (_hasPhotos()) _afterFrame([this] { emitPreviewUpdate(); });
}

// Puts the sidecar of the current photo into _adjustState. _xmpLoaded stays false during the read,
// which holds back panel reports and previews while _adjustState still belongs to the photo
// before.
QCoro::Task<> PrPageState::_loadCurrentXmp() {
  QPointer<PrPageState> self(this);
  const std::uint64_t generation = ++_xmpGeneration;
  _xmpLoaded = false;
  Q_EMIT changed();
  if (!_hasPhotos()) {
    _adjustState = PrAdjustState::initial();
  } else {
    const std::int64_t id = currentPhoto()->id;
    PrAdjustStatePtr state = co_await _loadSidecar(id);
    // If A is clicked and then B, B's call raises the count from 1 to 2; A's late answer finds 1
    // against 2 and is dropped, and B's call sets _xmpLoaded.
    if (!self || generation != _xmpGeneration) co_return;
    // The history begins with the stored state on the first visit only; starting it again on each
    // visit would lose the undo steps when the user switches photos.
    if (!_undoRedo.hasImage(id)) _undoRedo.initImage(id, state);
    if (!_mounted) co_return;
    _adjustState = state;
    _updateCropDisplayInfo(id, *state);
    _start(_loadCurrentImageDimensions());
  }
  _xmpLoaded = true;
  Q_EMIT changed();
}

QCoro::Task<PrAdjustStatePtr> PrPageState::_loadSidecar(std::int64_t imageId) {
  if (_deps.loadSidecar) return _deps.loadSidecar(_project.path, imageId);
  return PrXmpUtil::load(_project.path, imageId);
}

// Through the injected reader one after the other, else all at once.
QCoro::Task<std::vector<PrAdjustStatePtr>> PrPageState::_loadSidecars(std::vector<std::int64_t> imageIds) {
  if (!_deps.loadSidecar) co_return co_await PrXmpUtil::loadAll(_project.path, std::move(imageIds));
  QPointer<PrPageState> self(this);
  std::vector<PrAdjustStatePtr> states;
  for (const std::int64_t id : imageIds) {
    states.push_back(co_await _deps.loadSidecar(_project.path, id));
    if (!self) co_return states;
  }
  co_return states;
}

QCoro::Task<> PrPageState::_loadCurrentImageDimensions() {
  if (!_hasPhotos() || !_deps.imageDimensions) co_return;
  QPointer<PrPageState> self(this);
  try {
    const PrPixelSize size = co_await _deps.imageDimensions(currentPhoto()->path);
    if (!self || !_mounted) co_return;
    _imageSize = size;
    Q_EMIT changed();
  } catch (const std::exception&) {
    // The crop panel keeps the last known size; it only guides the pixel fields.
  }
}

QCoro::Task<> PrPageState::_saveCurrentXmp() {
  if (!_hasPhotos()) co_return;
  QPointer<PrPageState> self(this);
  // Id and state are taken before the first wait, so a photo switch or another edit while this
  // write is queued cannot send the state to the wrong sidecar.
  const std::int64_t id = currentPhoto()->id;
  const PrAdjustStatePtr state = _adjustState;
  // Writes run on a worker; chained, so that the sidecar and the edited mark end with the latest state.
  const std::shared_ptr<SharedCompletion> previous = std::exchange(_lastSave, std::make_shared<SharedCompletion>());
  const SaveTurn turn{_lastSave};
  if (previous) co_await SharedCompletion::wait(previous);
  co_await PrXmpUtil::save(_project.path, id, state);
  if (!self || !_mounted) co_return;
  if (state->isSameAsInitial()) {
    _editedImageIds.erase(id);
  } else {
    _editedImageIds.insert(id);
  }
  Q_EMIT changed();
}

// While a sidecar is loading, _currentIndex already names the new photo but _adjustState does not,
// so a report taken then would be saved under the wrong photo.
bool PrPageState::_acceptsPanelReport() const { return _mounted && _xmpLoaded && !isBusy(); }

// Colour changes go to the preview on each report, so onColorCommitted only has to save and record
// the undo step.
void PrPageState::onColorStateChanged(PrAdjustStatePtr state) {
  if (!_acceptsPanelReport()) return;
  _setAdjustState(std::move(state));
  _deps.events.emit(QString::fromLatin1(kPrParamsChangedByUser));
  emitPreviewUpdate();
}

void PrPageState::onColorCommitted() {
  if (!_acceptsPanelReport()) return;
  _start(_saveCurrentXmp());
  _pushHistory();
}

// Unlike colour, a portrait change sends no preview here; onPortraitCommitted sends it once the
// value is settled.
void PrPageState::onPortraitStateChanged(PrAdjustStatePtr state) {
  if (!_acceptsPanelReport()) return;
  _setAdjustState(std::move(state));
  _deps.events.emit(QString::fromLatin1(kPrParamsChangedByUser));
}

void PrPageState::onPortraitCommitted() {
  if (!_acceptsPanelReport()) return;
  _start(_saveCurrentXmp());
  _pushHistory();
  emitPreviewUpdate();
}

void PrPageState::emitPreviewUpdate(std::optional<std::int64_t> appliedPresetId) {
  const bool within = _previewWithinVisibleList();
  // While the sidecar loads, a visible photo gets no event, as it would carry the parameters of
  // the photo before. A hidden one still gets its event: that has no path and only empties the
  // preview.
  if (!_xmpLoaded && within) return;
  PrPreviewUpdateEvent event{
      .path = std::nullopt,
      .imageId = std::nullopt,
      .params = PrRetouchParams::fromState(*_adjustState),
      .cacheDir = cacheDir(),
      .appliedPresetId = appliedPresetId,
      .crop = prStoredCrop(*_adjustState),
  };
  if (within) {
    event.path = currentPhoto()->path;
    event.imageId = currentPhoto()->id;
  }
  _deps.events.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(event));
}

void PrPageState::_syncProjectState() {
  const std::int64_t id = _hasPhotos() ? currentPhoto()->id : 0;
  // Crop is a passing mode, so the panel open before it is stored. Without photos the selected id
  // is written as 0.
  const PrPanel panel = _currentPanel == PrPanel::Crop ? _panelBeforeCrop : _currentPanel;
  _start(_writeProjectRow(_project.copyWith({.updatedAt = _deps.clock->now().toMSecsSinceEpoch(),
                                             .currentSelectedImageId = id,
                                             .currentPanel = static_cast<std::int64_t>(panel),
                                             .realtimeColorAdjust = false})));
  _deps.events.emit(QString::fromLatin1(kPrProjectUpdated), QVariant::fromValue(_project.id));
}

// The row is taken by value, so the coroutine's frame owns it until the update has finished.
QCoro::Task<> PrPageState::_writeProjectRow(PrProject row) { co_await _projects->updateProject(std::move(row)); }

// Crop is refused because enterCropMode has to remember the panel and send its event. Leaving crop
// this way cancels it first, and the requested panel then replaces the restored one.
void PrPageState::switchAdjustPanel(PrPanel panel) {
  if (panel == _currentPanel || panel == PrPanel::Crop) return;
  if (_currentPanel == PrPanel::Crop) cancelCrop();
  _currentPanel = panel;
  Q_EMIT changed();
  _syncProjectState();
}

void PrPageState::undo() { _stepHistory(&PrUndoRedoManager::undo); }

void PrPageState::redo() { _stepHistory(&PrUndoRedoManager::redo); }

// Takes undo or redo as a member pointer. The state found is saved and shown but not pushed, since
// a push would add a step to the history being walked. The crop info is refreshed because a step
// may cross a crop change.
void PrPageState::_stepHistory(HistoryStep step) {
  if (!_hasPhotos()) return;
  const std::int64_t id = currentPhoto()->id;
  const auto state = (_undoRedo.*step)(id);
  if (!state) return;
  _updateCropDisplayInfo(id, **state);
  _setAdjustState(*state);
  _start(_saveCurrentXmp());
  emitPreviewUpdate();
}

void PrPageState::_onApplyPreset(const QVariant& payload) {
  if (!_mounted || !payload.canConvert<PrApplyPresetEvent>()) return;
  const auto event = payload.value<PrApplyPresetEvent>();
  if (!event.state) return;
  // A preset replaces the adjustments but not the framing: the crop of the current state is
  // carried over into the new one.
  _setAdjustState(prWithCrop(*event.state, prStoredCrop(*_adjustState)));
  if (_hasPhotos()) {
    _start(_saveCurrentXmp());
    _pushHistory();
  }
  emitPreviewUpdate(event.presetId);
}

void PrPageState::_onResetAllEffects() {
  if (_mounted) _start(_resetAll());
}

// Removes the sidecar instead of saving an initial state. The reset is pushed to the history like
// an edit, so it can be undone, and under the id taken before the wait, as the current photo may
// have changed by then.
QCoro::Task<> PrPageState::_resetAll() {
  QPointer<PrPageState> self(this);
  _setAdjustState(PrAdjustState::initial());
  if (_hasPhotos()) {
    const std::int64_t id = currentPhoto()->id;
    _updateCropDisplayInfo(id, *PrAdjustState::initial());
    co_await PrXmpUtil::remove(_project.path, id);
    if (!self) co_return;
    _undoRedo.push(id, PrAdjustState::initial());
    _editedImageIds.erase(id);
    Q_EMIT changed();
  }
  if (!_mounted) co_return;
  emitPreviewUpdate();
  _deps.events.emit(QString::fromLatin1(kPrParamsChangedByUser));
}

void PrPageState::enterCropMode() {
  if (!_hasPhotos() || _currentPanel == PrPanel::Crop) return;
  // cancelCrop, confirmCrop and _syncProjectState read this, so it must be set before the panel
  // becomes Crop.
  _panelBeforeCrop = _currentPanel;
  _currentPanel = PrPanel::Crop;
  Q_EMIT changed();
  _deps.events.emit(QString::fromLatin1(kPrCropModeChanged),
                    QVariant::fromValue(PrCropModeEvent{.entering = true, .crop = prStoredCrop(*_adjustState)}));
}

// Leaves _adjustState untouched and sends its stored crop, which puts the preview back to the crop
// in force before. Outside crop mode it does nothing, so callers may call it freely.
void PrPageState::cancelCrop() {
  if (_currentPanel != PrPanel::Crop) return;
  _currentPanel = _panelBeforeCrop;
  Q_EMIT changed();
  _deps.events.emit(QString::fromLatin1(kPrCropModeChanged),
                    QVariant::fromValue(PrCropModeEvent{.entering = false, .crop = prStoredCrop(*_adjustState)}));
}

void PrPageState::confirmCrop(const PrCropValues& crop) {
  // The new crop goes into _adjustState first; the crop info, the undo step, the save and the
  // preview below all read it from there.
  _adjustState = prWithCrop(*_adjustState, crop);
  _currentPanel = _panelBeforeCrop;
  Q_EMIT changed();
  if (_hasPhotos()) {
    _updateCropDisplayInfo(currentPhoto()->id, *_adjustState);
    _pushHistory();
  }
  _start(_saveCurrentXmp());
  _deps.events.emit(QString::fromLatin1(kPrCropModeChanged),
                    QVariant::fromValue(PrCropModeEvent{.entering = false, .crop = crop}));
  emitPreviewUpdate();
}

// Reads the sidecar of each photo to find its crop info and whether it is edited. The edited ids
// are gathered aside and put in place in one go at the end.
QCoro::Task<> PrPageState::_loadAllCropDisplayInfo() {
  QPointer<PrPageState> self(this);
  constexpr std::size_t kBatch = 40;
  // A copy, because a reload may replace _photos during the waits in the loop.
  const std::vector<PrImage> photos = _photos;
  std::set<std::int64_t> edited;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const PrAdjustStatePtr state = co_await _loadSidecar(photos[i].id);
    if (!self) co_return;
    if (!state->isSameAsInitial()) edited.insert(photos[i].id);
    _updateCropDisplayInfo(photos[i].id, *state);
    // Gives other work a turn after photos 40, 80 and so on, so that a long list does not hold up
    // the page.
    if (i % kBatch == kBatch - 1) {
      co_await _deps.clock->sleepFor(0);
      if (!self) co_return;
    }
  }
  if (!_mounted) co_return;
  _editedImageIds = std::move(edited);
  Q_EMIT changed();
}

QCoro::Task<> PrPageState::_ensureRetouchPack() {
  if (!_deps.ensurePack) co_return;
  QPointer<PrPageState> self(this);
  std::exception_ptr failure;
  try {
    co_await _deps.ensurePack();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // The page can close while the pack loads, and an error box for a closed page would be out of
  // place.
  if (failure && self && _mounted && _deps.showError) {
    _deps.showError(QStringLiteral("错误"), QStringLiteral("人像初修模型加载失败：") + errorText(failure));
  }
}

// Moves to a photo and sets the selection together. Listeners hear of the new index at once; the
// preview and the project row follow when the sidecar is in.
QCoro::Task<> PrPageState::makeCurrent(int index, std::set<int> selected) {
  QPointer<PrPageState> self(this);
  const int old = _currentIndex;
  _currentIndex = index;
  _selectedIndices = std::move(selected);
  Q_EMIT changed();
  // The same photo with another selection needs neither a sidecar read nor a new preview.
  if (index == old) co_return;
  co_await _loadCurrentXmp();
  // When a newer switch has overtaken this one and is still loading, emitPreviewUpdate stays
  // silent because _xmpLoaded is false.
  if (!self || !_mounted) co_return;
  emitPreviewUpdate();
  _syncProjectState();
}

void PrPageState::setSelectedIndices(std::set<int> selected) {
  _selectedIndices = std::move(selected);
  Q_EMIT changed();
}

// Takes the indices the list now shows, in order. If the current photo is not among them, the
// first shown becomes current: order 3, 5 with current 1 and selection 1, 5 leaves current 3 and
// selection 5.
void PrPageState::setVisibleOrder(std::vector<int> order) {
  if (!_mounted) return;
  const bool reportedBefore = _visibleOrder.has_value();
  // Must be worked out before _visibleOrder and _currentIndex are replaced below, as it describes
  // the state before this report.
  const bool wasShown = _hasPhotos() && reportedBefore && _previewWithinVisibleList();
  const auto holdsCurrent = [&] { return std::ranges::find(order, _currentIndex) != order.end(); };
  const bool move = _hasPhotos() && !order.empty() && !holdsCurrent();
  std::erase_if(_selectedIndices, [&](int i) { return std::ranges::find(order, i) == order.end(); });
  if (move) _currentIndex = order.front();
  _visibleOrder = std::move(order);
  Q_EMIT changed();
  if (!_hasPhotos()) return;
  const bool isShown = !_visibleOrder->empty() && _previewWithinVisibleList();
  // Only an empty order gets here, since a filled one either holds the current photo or has just
  // moved it. The event then has no path and clears the preview.
  if (!isShown) {
    emitPreviewUpdate();
  } else if (move) {
    // The page is passed as an argument because the coroutine outlives this temporary lambda and
    // its captures.
    _start([](PrPageState* page) -> QCoro::Task<> {
      QPointer<PrPageState> self(page);
      co_await page->_loadCurrentXmp();
      if (!self || !page->_mounted) co_return;
      page->emitPreviewUpdate();
      page->_syncProjectState();
    }(this));
  } else if (reportedBefore && wasShown != isShown) {
    emitPreviewUpdate();
  }
}

// Reads the rows again after an import or deletion and brings what is keyed by id or index into
// line with them. It sends no preview event; callers that need one send it themselves.
QCoro::Task<> PrPageState::reloadPhotos() {
  QPointer<PrPageState> self(this);
  std::vector<PrImage> rows = co_await _images->getProjectImages(_project.id);
  if (!self || !_mounted) co_return;
  for (const PrImage& old : _photos) {
    if (std::ranges::find(rows, old.id, &PrImage::id) == rows.end()) _cropDisplayInfos.erase(old.id);
  }
  // The list's last order holds indices into the rows it was given: once the rows change it says nothing of
  // what is shown, until the list reports the order of the new rows.
  if (!std::ranges::equal(_photos, rows, {}, &PrImage::id, &PrImage::id)) _visibleOrder.reset();
  _photos = std::move(rows);
  const int count = static_cast<int>(_photos.size());
  // With index 6 and five rows left the last one, 4, becomes current. An empty list leaves the
  // index alone, and _hasPhotos has to guard its use.
  if (_currentIndex >= count && count > 0) _currentIndex = count - 1;
  std::erase_if(_selectedIndices, [&](int i) { return i >= count || i == _currentIndex; });
  Q_EMIT changed();
  // _startShootBackfillFor raises the count only if some row lacks a time, so it is raised here
  // for the case where none does.
  ++_shootBackfillGeneration;  // a fill-in over the rows read before stops here
  _startShootBackfillFor(_photos);
  co_await _loadCurrentXmp();
  if (!self || !_mounted) co_return;
  _start(_loadAllCropDisplayInfo());
  _syncProjectState();
}
