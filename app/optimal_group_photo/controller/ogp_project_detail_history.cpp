// Each photo's undo history on the detail page: built from what is stored on first use, and undo and redo of
// the selected photo through the edit applicator.
#include <QPointer>

#include <optional>

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "page/component/common/view_util_loading.h"
#include "utils/view_util.h"

namespace {

// Anything but a stroke step counts as fusion, including an alternative added to the variant
// later. _undoOrRedo uses this to choose the overlay and to clear the face cache.
bool ogpIsFusionStep(const OgpEditOp& op) { return !std::holds_alternative<OgpStrokeEditOp>(op); }

}  // namespace

// Turns the stored strokes, replacement pairs and AI edits into undo steps once per photo. A
// loaded history returns at once, so callers can await this before each use.
QCoro::Task<> OgpProjectDetailController::ensureEditHistoryLoaded(std::int64_t imageId) {
  QPointer<OgpProjectDetailController> self(this);
  if (_historyFor(imageId).isLoaded()) co_return;
  // cloneStampStrokesFor below is a synchronous read, so the strokes have to be loaded before it
  // is called.
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) co_return;
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  if (!self) co_return;
  auto readingPairs = _repositories->replacements.pairsForImageOrdered(imageId, baked);
  const std::vector<OgpReplacementPair> pairs = co_await readingPairs;
  if (!self) co_return;
  auto readingEdits = _repositories->aiEdits.editsForImageOrdered(imageId);
  const std::vector<OgpAiInpaintEdit> edits = co_await readingEdits;
  if (!self) co_return;
  // Fetched after the awaits and not held across them, since the history may be reset in between.
  OgpImageEditHistory& history = _historyFor(imageId);
  // Another call may have finished loading during the awaits. Its history, with any step pushed
  // since, must be left alone.
  if (history.isLoaded()) co_return;
  history.loadBootstrap(ogpBootstrapEditOpsFromPersisted(edits, pairs, cloneStampStrokesFor(imageId)));
}

QCoro::Task<> OgpProjectDetailController::_rebuildEditHistory(std::int64_t imageId) {
  // Without the reset, a history already loaded would make the next call return without reading
  // anything.
  _resetEditHistory(imageId);
  co_await ensureEditHistoryLoaded(imageId);
}

// A cursor of 0 still has one step to undo; a negative one has none. The map is searched without
// creating an entry, so a photo without a history answers false.
bool OgpProjectDetailController::canUndo() const {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) return false;
  const auto it = _editHistories.find(image->id);
  return it != _editHistories.end() && it->second.cursor() >= 0;
}

bool OgpProjectDetailController::canRedo() const {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) return false;
  const auto it = _editHistories.find(image->id);
  return it != _editHistories.end() && it->second.redoDepth() > 0;
}

QCoro::Task<> OgpProjectDetailController::undo() { co_await _undoOrRedo(true); }

QCoro::Task<> OgpProjectDetailController::redo() { co_await _undoOrRedo(false); }

// The photo is fixed at the start, so a change of selection during an await does not move the step
// to another photo.
QCoro::Task<> OgpProjectDetailController::_undoOrRedo(bool isUndo) {
  QPointer<OgpProjectDetailController> self(this);
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) co_return;
  co_await ensureEditHistoryLoaded(image->id);
  if (!self) co_return;
  OgpImageEditHistory& history = _historyFor(image->id);
  const std::optional<OgpEditOp> step = isUndo ? history.undo() : history.redo();
  // An exhausted history ends the call silently, before any overlay appears.
  if (!step) co_return;
  const bool fusion = ogpIsFusionStep(*step);
  // Held in the coroutine's frame, so it is released on success, on failure and on an early
  // return. Stroke steps leave it empty and run without an overlay or progress.
  std::optional<LoadingOverlayHold> overlay;
  OgpProgressCallback onProgress;
  if (fusion) {
    overlay.emplace();
    onProgress = _overlayProgress();
  }
  try {
    OgpEditApplyContext context = _editApplyContext(image->id, onProgress);
    auto running = isUndo ? _applicator().revertOp(*step, std::move(context))
                          : _applicator().applyOp(*step, std::move(context));
    co_await running;
    if (!self) co_return;
    if (fusion) clearFaceCache();
    _notify();
  } catch (...) {
    // The text is taken before the pointer test because it needs no member; logging and the info
    // bar do.
    const QString text = ogpErrorText(std::current_exception());
    if (!self) co_return;
    _log((isUndo ? QStringLiteral("OGP 撤销失败: ") : QStringLiteral("OGP 重做失败: ")) + text + u'\n');
    _deps.view.showInfoBar({text, {}, InfoBarSeverity::Error, std::nullopt});
  }
}

// Created on first use with the project id of that moment, then reused for later steps.
OgpImageEditApplicator& OgpProjectDetailController::_applicator() {
  if (!_editApplicator) {
    _editApplicator = std::make_unique<OgpImageEditApplicator>(_repositories->replacements, _repositories->aiEdits,
                                                               _project.id);
  }
  return *_editApplicator;
}

// Both maps share the target face's key and are written here and erased in _clearReplacementMeta
// together, so a source does not stay behind without its range.
void OgpProjectDetailController::_syncReplacementMeta(std::int64_t activeFaceId, std::int64_t sourceFaceId,
                                                      double replaceRange) {
  _replacementSourceByTarget[activeFaceId] = sourceFaceId;
  _replaceRangeByTarget[activeFaceId] = replaceRange;
}

void OgpProjectDetailController::_clearReplacementMeta(std::int64_t activeFaceId) {
  _replacementSourceByTarget.erase(activeFaceId);
  _replaceRangeByTarget.erase(activeFaceId);
}

// Gives the applicator its way back into the controller. Each callback holds a guarded pointer, so
// after the page is destroyed it does nothing or returns an empty result.
OgpEditApplyContext OgpProjectDetailController::_editApplyContext(std::int64_t imageId,
                                                                  OgpProgressCallback onProgress) {
  QPointer<OgpProjectDetailController> self(this);
  OgpEditApplyContext context;
  context.imageId = imageId;
  context.regenerateFusedPreview = [self](std::int64_t id, OgpProgressCallback progress) -> QCoro::Task<> {
    // The inner lambda captures nothing, so its coroutine does not depend on the closure that ends
    // with this statement. The caller gets a task it can await as usual.
    if (!self) return []() -> QCoro::Task<> { co_return; }();
    // The callback is an ordinary function that hands on the member's task. It is not a coroutine
    // itself, so its captures are not read after it returns.
    return self->regenerateFusedPreviewForImage(id, std::move(progress));
  };
  context.strokesFor = [self](std::int64_t id) {
    return self ? self->cloneStampStrokesFor(id) : std::vector<OgpRetouchStroke>{};
  };
  context.setStrokes = [self](std::int64_t id, std::vector<OgpRetouchStroke> strokes) {
    if (self) self->_setStrokes(id, std::move(strokes));
  };
  context.saveStrokes = [self](std::int64_t id) -> QCoro::Task<> {
    if (!self) return []() -> QCoro::Task<> { co_return; }();
    return self->_saveStrokes(id);
  };
  context.onPairRestored = [self](const OgpReplacementPair& pair) {
    // The key is the pair's active target key, the same kind of key that clearReplacementMeta
    // receives.
    if (self) self->_syncReplacementMeta(pair.activeTargetKey(), pair.sourceFaceId, pair.weights.replaceRange);
  };
  context.clearReplacementMeta = [self](std::int64_t key) {
    if (self) self->_clearReplacementMeta(key);
  };
  context.refreshImageEditFlags = [self](std::int64_t id) -> QCoro::Task<> {
    if (!self) return []() -> QCoro::Task<> { co_return; }();
    return self->_refreshImageEditFlags(id);
  };
  context.loadReplacementState = [self]() -> QCoro::Task<> {
    if (!self) return []() -> QCoro::Task<> { co_return; }();
    return self->_loadReplacementState();
  };
  context.onProgress = std::move(onProgress);
  return context;
}
