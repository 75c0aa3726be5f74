/*
 * Connects the page's inputs with the toolbar, the zoomable viewport, the decoded rasters and the
 * highlight animation. setInputs stores the new inputs in _in, hands them to the rasters and the
 * viewport, starts or replays the animation and ends in _rebuild, which syncs every part from the
 * current state. Toolbar clicks, viewport reports and the space key change a little local state or
 * call the page's callbacks, and mostly come back to _rebuild as well. Animation frames and raster
 * changes take shorter paths that sync only the layers they touch.
 */
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/preview/ogp_content_stack.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "optimal_group_photo/preview/ogp_issue_marks.h"
#include "optimal_group_photo/preview/ogp_overlay_geometry.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/preview/ogp_space_key_watcher.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

OgpPreviewDecodeInputs decodeInputsOf(const OgpImageFaceOverlayInputs& in) {
  return {.imageId = in.image.id,
          .imagePath = in.image.path,
          .workBasePath = in.workBasePath,
          .logicalWidth = in.logicalWidth,
          .logicalHeight = in.logicalHeight,
          .displayPath = in.displayPath,
          .previewPacked = in.previewPacked,
          .previewEpoch = in.previewEpoch,
          .tool = in.tool,
          .strokes = in.strokes};
}

// Lists and sets the page left out are empty objects, so every reader can take them as they are.
void fillMissing(OgpImageFaceOverlayInputs& in) {
  if (!in.faces) in.faces = std::make_shared<const std::vector<OgpFaceModel>>();
  if (!in.replacedFaceIds) in.replacedFaceIds = std::make_shared<const QSet<std::int64_t>>();
  if (!in.strokes) in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>();
}

}  // namespace

OgpImageFaceOverlay::OgpImageFaceOverlay(OgpPackedFileLoader loader, QWidget* parent)
    : QWidget(parent), _rasters(std::make_unique<OgpPreviewRasters>(std::move(loader))) {
  // Done before anything is connected, because the readers of _in dereference its lists without
  // asking whether setInputs has run.
  fillMissing(_in);
  // Both lambdas read _in when they are called, so the animator sees the current inputs and not
  // those at construction.
  _animator = std::make_unique<OgpIssueHighlightAnimator>([this] { return _in.issueHighlight; },
                                                          [this] { return issueHighlightFaceCount(); });
  connect(_animator.get(), &OgpIssueHighlightAnimator::changed, this, [this] {
    _syncFacePainters();
    // The targets only care whether the highlight shows (their badges), not about every frame of it.
    if (_animator->visualActive() != _targetsSawHighlight) _syncFaceTargets();
  });
  connect(_rasters.get(), &OgpPreviewRasters::changed, this, [this] {
    _syncPreviewLayer();
    _syncRetouchLayer();
  });
  _spaceKeys = std::make_unique<OgpSpaceKeyWatcher>([this] { _onSpaceKey(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _buildToolbar();
  column->addWidget(_toolbar);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: black;"));
  column->addWidget(line);
  _buildPhotoArea();
  // The stretch of 1 gives the photo area the height left over by the toolbar and the line.
  column->addWidget(_photoArea, 1);
}

// The key watcher goes first, then the animations and the rasters with their pending answers.
OgpImageFaceOverlay::~OgpImageFaceOverlay() { _spaceKeys.reset(); }

void OgpImageFaceOverlay::setInputs(OgpImageFaceOverlayInputs inputs) {
  const bool first = !_hasInputs;
  fillMissing(inputs);
  // The new inputs are in place before the rasters, viewport and animator are told, since their
  // callbacks read _in. The old ones stay for the comparisons below and were filled in the same
  // way, so previous.faces can be dereferenced.
  const OgpImageFaceOverlayInputs previous = std::exchange(_in, std::move(inputs));
  _hasInputs = true;
  // Once the page is adding faces, the mode for choosing a region ends.
  if (_in.addingFaces && _addFaceMode) _addFaceMode = false;
  // Asked after the exchange, so the new tool and spaceHeld decide whether a pan may go on.
  if (!spacePanKeyHeld() && _spacePanDragging) _spacePanDragging = false;
  _rasters->setInputs(decodeInputsOf(_in));
  // The new photo's size first: the fit that a new key asks for is made for the content it finds.
  _viewport->setContentSize(previewContentSize());
  // The fit key changes only with the photo's id, so new faces, strokes or previews of the same
  // photo do not ask for a new fit.
  if (first || previous.image.id != _in.image.id) _viewport->setFitKey(QVariant::fromValue(_in.image.id));
  // The first inputs have no earlier state to compare with, so a highlight that is already on
  // plays its entrance here.
  if (first) {
    if (_in.issueHighlight) _animator->play();
  } else if (_in.issueHighlight && !previous.issueHighlight) {
    _animator->play();
  } else if (!_in.issueHighlight && previous.issueHighlight) {
    _animator->playExit();
  } else if (_in.issueHighlight && ogpMarkIssueSetChanged(*previous.faces, *_in.faces)) {
    _animator->replay();
  }
  _rebuild();
}

// The page's spaceHeld counts with any tool, while the overlay's own key watcher counts only with
// a retouch tool.
bool OgpImageFaceOverlay::spacePanKeyHeld() const {
  if (_in.spaceHeld) return true;
  if (_in.tool == OgpRetouchTool::select) return false;
  return _spaceKeys->isSpaceDown();
}

int OgpImageFaceOverlay::issueHighlightFaceCount() const {
  if (!_in.faces) return 0;
  int count = 0;
  for (const OgpFaceModel& face : *_in.faces) count += ogpFaceShownInIssueHighlight(face, *_in.replacedFaceIds) ? 1 : 0;
  return count;
}

bool OgpImageFaceOverlay::_needRetouchComposite() const { return ogpNeedRetouchComposite(decodeInputsOf(_in)); }

QSizeF OgpImageFaceOverlay::previewContentSize() const {
  return ogpPreviewContentSize(_in.logicalWidth, _in.logicalHeight);
}

void OgpImageFaceOverlay::_rebuild() {
  if (!_hasInputs) return;  // viewport reports before the first inputs have nothing to show
  _syncToolbar();
  _syncViewport();
  _syncContent();
  _syncHints();
}

void OgpImageFaceOverlay::_buildToolbar() {
  _toolbar = new OgpOverlayToolbar(this);
  connect(_toolbar, &OgpOverlayToolbar::fitRequested, this, [this] { _viewport->fitToViewport(); });
  connect(_toolbar, &OgpOverlayToolbar::addFaceToggled, this, [this] {
    if (_addFaceMode) {
      _exitAddFaceMode();
    } else {
      _enterAddFaceMode();
    }
  });
  connect(_toolbar, &OgpOverlayToolbar::undoRequested, this, [this] {
    // The input is checked again at the click, and the callback is optional.
    if (_in.canUndo && _in.onUndo) _in.onUndo();
  });
  connect(_toolbar, &OgpOverlayToolbar::redoRequested, this, [this] {
    if (_in.canRedo && _in.onRedo) _in.onRedo();
  });
  connect(_toolbar, &OgpOverlayToolbar::issueHighlightRequested, this, [this](bool on) {
    // The coroutine runs on after this handle is gone at the end of the lambda, which is why it
    // guards itself against the overlay's end.
    QCoro::Task<> asking = _onIssueHighlightSwitch(on);
    Q_UNUSED(asking);
  });
  connect(_toolbar, &OgpOverlayToolbar::faceBoxesToggled, this, [this] {
    _showFaceBoxes = !_showFaceBoxes;
    _rebuild();
  });
  connect(_toolbar, &OgpOverlayToolbar::bakeRequested, this, [this] {
    if (_in.onBake) _in.onBake();
  });
  connect(_toolbar, &OgpOverlayToolbar::restoreRequested, this, [this] {
    if (_in.onRestoreAll) _in.onRestoreAll();
  });
  connect(_toolbar, &OgpOverlayToolbar::compareHoldChanged, this, &OgpImageFaceOverlay::_setCompareHold);
}

void OgpImageFaceOverlay::_syncToolbar() {
  OgpOverlayToolbarState state;
  state.title = ogpPreviewImageFileName(_in.image.path);
  state.viewScale = ogpPhotoScale(_viewScale, previewContentSize().width(), _in.logicalWidth);
  state.faceCount = static_cast<int>(_in.faces->size());
  state.replacedCount = static_cast<int>(_in.replacedFaceIds->size());
  state.selectTool = faceInteractionEnabled();
  state.addFaceShown = faceInteractionEnabled() && _in.onAddFaceInRegion;
  state.addFaceActive = _addFaceMode;
  state.addingFaces = _in.addingFaces;
  state.canUndo = _in.canUndo;
  state.canRedo = _in.canRedo;
  state.issueHighlight = _in.issueHighlight;
  state.showFaceBoxes = _showFaceBoxes;
  // Actions that belong to the page need both its permission and its callback, so no button is
  // shown that would do nothing.
  state.compareShown = _in.canRestoreToOriginal && _in.onCompareHoldChanged;
  state.restoreShown = _in.canRestoreToOriginal && _in.onRestoreAll;
  state.bakeShown = _in.canBake && _in.onBake;
  state.baking = _in.baking;
  state.optionsBar = _in.cloneOptionsBar;
  _toolbar->setState(state);
}

QCoro::Task<> OgpImageFaceOverlay::_onIssueHighlightSwitch(bool on) {
  // Nothing to ask for, or nobody to ask: syncing puts the toolbar's switch back to the state in
  // _in.
  if (on == _in.issueHighlight || !_in.onIssueHighlightChanged) {
    _syncToolbar();
    co_return;
  }
  // The overlay may be destroyed during the wait; members may be touched afterwards only if this
  // pointer is still set.
  QPointer<OgpImageFaceOverlay> self(this);
  // Only the latest request may correct the switch: if a second one starts while the first waits,
  // the counter is 2 and a refusal of request 1 is ignored.
  const std::uint64_t request = ++_highlightRequest;
  const std::function<QCoro::Task<bool>(bool)> ask = _in.onIssueHighlightChanged;  // the inputs may change meanwhile
  const bool reached = co_await ask(on);
  // A refused switch springs back to the state the page keeps.
  if (self && request == _highlightRequest && !reached) _syncToolbar();
}

void OgpImageFaceOverlay::_setCompareHold(bool held) {
  if (_in.onCompareHoldChanged) _in.onCompareHoldChanged(held);
  _compareHeld = held;
  _rebuild();
}

void OgpImageFaceOverlay::_syncViewport() {
  const bool retouchTool = !faceInteractionEnabled();
  const bool spaceHeld = spacePanKeyHeld();
  _viewport->setContentSize(previewContentSize());
  // With a retouch tool a plain drag is left to the tool, and panning needs the space key.
  _viewport->setPanEnabled(!retouchTool || spaceHeld);
  if (retouchTool && spaceHeld) {
    _viewport->setPanCursor(QCursor(_spacePanDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor));
  } else {
    // Clears the override, so the hand does not stay after the key is released or the tool
    // changes.
    _viewport->setPanCursor(std::nullopt);
  }
}

void OgpImageFaceOverlay::_onSpaceKey() {
  // With the select tool the watcher's key has no effect on panning, so there is nothing to
  // rebuild.
  if (_hasInputs && _in.tool != OgpRetouchTool::select) _rebuild();
}

void OgpImageFaceOverlay::_onViewportScale(double scale) {
  // Compared with the last scale kept, so tiny steps still add up to a rebuild. Dropping them also
  // matters because _rebuild calls into the viewport, which may report again.
  if (std::abs(scale - _viewScale) < 0.0001) return;
  _viewScale = scale;
  _rebuild();
}

void OgpImageFaceOverlay::_onViewportTransformChanged(const ZoomableViewportTransform& transform) {
  // The first transform is always taken; later ones only when they differ noticeably from the
  // stored one.
  if (_viewportTransform && ZoomableViewportTransform::nearEquals(&*_viewportTransform, &transform)) return;
  _viewportTransform = transform;
  _rebuild();
}

bool OgpImageFaceOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _photoArea) {
    if (event->type() == QEvent::Resize) _layoutPhotoArea();
    if (event->type() == QEvent::Paint) {
      // Painted in the filter, before the area handles its own paint event. The painter's scope
      // ends before the event is passed on, as a widget takes only one active painter at a time.
      QPainter painter(_photoArea);
      // The transparent fill leaves the pixels as they are, so with hidePhoto whatever lies behind
      // the area is not covered by black.
      painter.fillRect(_photoArea->rect(), _in.hidePhoto ? QColor(Qt::transparent) : QColor(Qt::black));
    }
  }
  return QWidget::eventFilter(watched, event);
}
