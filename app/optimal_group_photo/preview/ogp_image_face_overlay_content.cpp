// The content stack of the preview: photo, fused preview, retouch strokes, then (select tool only) veil,
// frames, star badge and face targets.
#include <QGridLayout>
#include <QPainter>

#include <cmath>

#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/preview/ogp_content_paint_layer.h"
#include "optimal_group_photo/preview/ogp_content_stack.h"
#include "optimal_group_photo/preview/ogp_corner_badges.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/face/ogp_face_frame_geometry.h"
#include "utils/clamp_between.h"

namespace {

// The size and the corner offset are in content units, so the badge grows and shrinks with the
// photo under zoom.
constexpr double kStarBadgeIconSize = 14;
constexpr QPointF kStarBadgeCorner{6, 6};

// Rounds to the nearest whole unit instead of cutting off: 640.5 x 480.4 becomes 641 x 480.
QSize roundedSize(QSizeF size) {
  return {static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height()))};
}

}  // namespace

// Needs _viewport to exist, since the finished stack is handed to it at the end. The order of the
// addFillLayer calls is the stacking order, so moving one changes what covers what.
void OgpImageFaceOverlay::_buildContent() {
  _content = new OgpContentStack;
  _photoLayer = new OgpFileFadeIn(ImageFit::Fill);
  _content->addFillLayer(_photoLayer);

  _previewLayer = new QWidget;
  // The attribute covers the child widgets too, so neither form of the preview catches clicks or
  // drags.
  _previewLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
  _content->addFillLayer(_previewLayer);
  auto* previewStack = new QGridLayout(_previewLayer);
  previewStack->setContentsMargins(0, 0, 0, 0);
  // Both preview forms share grid cell (0, 0) and so overlap exactly. _syncPreviewLayer shows at
  // most one of them.
  _memoryLayer = new OgpContentPaintLayer;
  previewStack->addWidget(_memoryLayer, 0, 0);
  _previewFile = new OgpFileFadeIn(ImageFit::Fill);
  previewStack->addWidget(_previewFile, 0, 0);

  _cloneStamp = new OgpCloneStampOverlay;
  _content->addFillLayer(_cloneStamp);
  _dimLayer = new OgpContentPaintLayer;
  _content->addFillLayer(_dimLayer);
  _boxLayer = new OgpContentPaintLayer;
  _content->addFillLayer(_boxLayer);
  _starLayer = new OgpContentPaintLayer;
  _content->addFillLayer(_starLayer);
  _viewport->setContentWidget(_content);
}

// Sizes go first, then the layers are filled. The stroke layer is missing from the size loop
// because it gets its width and height through its own inputs.
void OgpImageFaceOverlay::_syncContent() {
  const QSizeF content = previewContentSize();
  _content->setContentSize(content);
  for (OgpContentPaintLayer* layer : {_memoryLayer, _dimLayer, _boxLayer, _starLayer}) layer->setContentSize(content);
  // The "|orig" suffix keeps this key apart from the preview's, which ends in the epoch:
  // "a.jpg|orig" against "b.jpg|3".
  _photoLayer->setFile(_in.image.path + QStringLiteral("|orig"), _in.image.path, roundedSize(content));
  _syncPreviewLayer();
  _syncRetouchLayer();
  const bool faces = faceInteractionEnabled();
  for (QWidget* layer : {static_cast<QWidget*>(_dimLayer), static_cast<QWidget*>(_boxLayer),
                         static_cast<QWidget*>(_starLayer)}) {
    // Under a retouch tool the veil, frames and star disappear, leaving the strokes unobstructed.
    layer->setVisible(faces);
  }
  const int rating = _in.image.starRating;
  // The rating is captured by value because the function runs at paint time, when _in may already
  // hold another photo.
  _starLayer->setPaint([rating](QPainter& painter, QSizeF) {
    ogpPaintStarCornerBadge(painter, kStarBadgeCorner, rating, kStarBadgeIconSize);
  });
  _syncFacePainters();
  _syncFaceTargets();
}

// Picks the source in a fixed order: a raster in memory wins, then a preview file that differs
// from the photo, and otherwise nothing, so that the photo layer shows through.
void OgpImageFaceOverlay::_syncPreviewLayer() {
  // Hidden, not removed, while the unedited photo is compared: releasing the hold shows it again at once.
  _previewLayer->setVisible(!_in.compareHold);
  const QImage& memory = _rasters->memoryRaster();
  if (!memory.isNull()) {
    _previewFile->hide();
    _memoryLayer->show();
    // The capture copies the QImage, which shares its pixels, so painting keeps working after the
    // rasters object moves on to another image.
    _memoryLayer->setPaint([memory](QPainter& painter, QSizeF content) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);  // bilinear
      painter.drawImage(QRectF(QPointF(0, 0), content), memory);
    });
    return;
  }
  _memoryLayer->hide();
  if (_in.displayPath == _in.image.path) {
    _previewFile->hide();  // the photo layer already shows the photo
    return;
  }
  _previewFile->show();
  // The epoch is part of the key, so a preview rewritten under the same path still counts as new:
  // "b.jpg|3" turns into "b.jpg|4".
  _previewFile->setFile(_in.displayPath + QLatin1Char('|') + QString::number(_in.previewEpoch), _in.displayPath,
                        roundedSize(previewContentSize()));
}

// Strokes can be shown without being editable. The layer is visible whenever a composite is needed
// and no comparison is held, and takes the pointer only under the stricter test below.
void OgpImageFaceOverlay::_syncRetouchLayer() {
  const bool shown = _needRetouchComposite() && !_in.compareHold;
  _cloneStamp->setVisible(shown);
  if (!shown) return;
  const QSizeF content = previewContentSize();
  // Holding the pan key frees the pointer for moving the photo. With the eraser, a chosen
  // protection shape means that drags draw regions, so they must not erase at the same time.
  const bool interactive = _in.retouchToolActive && !spacePanKeyHeld() &&
                           !(_in.tool == OgpRetouchTool::eraser && _in.eraserProtectionShape.has_value());
  OgpCloneStampOverlayInputs inputs;
  inputs.enabled = interactive;
  inputs.tool = _in.tool;
  inputs.width = content.width();
  inputs.height = content.height();
  inputs.viewScale = _viewScale;
  inputs.previewImage = _rasters->retouchSource();
  inputs.blurSourceImage = _rasters->retouchSource();
  inputs.eraserBaseImage = _rasters->baseRaster();
  inputs.brushRadiusPx = _in.brushRadiusPx;
  inputs.brushHardness = _in.brushHardness;
  inputs.brushOpacity = _in.brushOpacity;
  inputs.cloneSource = _in.cloneSource;
  // The list is dereferenced without a check, so strokes must be set whenever the composite is
  // shown.
  inputs.retouchStrokes = *_in.strokes;
  inputs.nextStrokeCommitSeq = _in.nextStrokeCommitSeq;
  // For other tools the regions stay empty, so protection drawn for the eraser does not limit
  // them.
  if (_in.tool == OgpRetouchTool::eraser) inputs.eraserProtectionRegions = _in.eraserProtectionRegions;
  inputs.pickSourceOnNextClick = _in.pickSourceOnNextClick;
  inputs.onSetCloneSource = _in.onSetCloneSource;
  inputs.onCommitStroke = _in.onCommitStroke;
  // Besides being disabled, the layer must be transparent to the mouse, or it would still swallow
  // the drags meant for panning.
  _cloneStamp->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
  _cloneStamp->setInputs(std::move(inputs));
}

// Builds both painters afresh as plain values and replaces a layer's paint function only if the
// painter differs from the last one. This makes it cheap enough to call on each hover change.
void OgpImageFaceOverlay::_syncFacePainters() {
  const QSizeF content = previewContentSize();
  const QSizeF logical(_in.logicalWidth, _in.logicalHeight);
  // Dividing by the scale keeps lines about 2 pixels wide on screen. At scale 0.5 the stroke is 4
  // units; at scale 4 the result 0.5 is raised to 1, and at 0.01 the result 200 is cut to 80.
  const double baseStroke = value_bounds::clampBetween(2 / _viewScale, 1, 80);
  // Stays true after the highlight is switched off until the exit animation ends; otherwise veil
  // and traced frames would vanish at once.
  const bool issueVisual = _in.issueHighlight || _animator->visualActive();

  OgpClosedEyeDimOverlayPainter dim;
  dim.faces = _in.faces;
  dim.imageSize = logical;
  dim.canvasSize = content;
  dim.baseStrokeWidth = baseStroke;
  dim.enabled = issueVisual;
  dim.progress = issueVisual ? _animator->veilProgress() : 0;
  dim.replacedFaceIds = _in.replacedFaceIds;
  if (dim.shouldRepaint(_dimPainter)) _dimLayer->setPaint([dim](QPainter& painter, QSizeF size) { dim.paint(painter, size); });
  // Stored after the comparison above. Storing it earlier would compare the painter with itself
  // and lose the repaint.
  _dimPainter = dim;

  OgpFaceBoxPainter boxes;
  boxes.faces = _in.faces;
  boxes.imageSize = logical;
  boxes.canvasSize = content;
  boxes.baseStrokeWidth = baseStroke;
  boxes.viewScale = _viewScale;
  boxes.hoveredFaceId = _hoveredFaceId;
  boxes.showAllBoxes = _showFaceBoxes;
  boxes.issueMode = issueVisual;
  // The resting value is 1, not 0 as for the veil: without the highlight, frames and labels are
  // drawn complete.
  boxes.strokeProgress = issueVisual ? _animator->traceProgress() : 1;
  boxes.labelProgress = issueVisual ? _animator->labelProgress() : 1;
  boxes.replacedFaceIds = _in.replacedFaceIds;
  if (boxes.shouldRepaint(_boxPainter)) {
    _boxLayer->setPaint([boxes](QPainter& painter, QSizeF size) { boxes.paint(painter, size); });
  }
  _boxPainter = boxes;
}

// Matches the number of targets to the faces, then gives each target fresh actions and a fresh
// place. Going from five faces to three deletes the last two targets and reassigns the first
// three.
void OgpImageFaceOverlay::_syncFaceTargets() {
  const std::vector<OgpFaceModel>& faces = *_in.faces;
  const bool shown = faceInteractionEnabled();
  while (_targets.size() > faces.size()) {
    delete _targets.back();
    _targets.pop_back();
  }
  while (_targets.size() < faces.size()) _targets.push_back(new OgpFaceContextMenuTarget);
  const QSizeF logical(_in.logicalWidth, _in.logicalHeight);
  // The frames go through the same image rectangle and logical size that the painters receive.
  const QRectF imageRect = ogpCalculateImageRect(logical, previewContentSize());
  _targetsSawHighlight = _animator->visualActive();
  // Badges wait for the exit animation too: issueHighlight may be false already while
  // visualActive() is still true.
  const bool badges = _showFaceBoxes && !_in.issueHighlight && !_targetsSawHighlight;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const OgpFaceModel& face = faces[i];
    OgpFaceContextMenuTarget* target = _targets[i];
    const QRectF frame = ogpCalculateFaceRect(face, imageRect, logical);
    const bool replaced = _in.replacedFaceIds->contains(face.id);
    const std::int64_t id = face.id;
    OgpFaceContextMenuTargetActions actions;
    // Captures the id by value, since both the loop variables and the face list may be gone when
    // the pointer arrives.
    actions.onHoverEnter = [this, id] {
      _hoveredFaceId = id;
      _syncFacePainters();
    };
    actions.onHoverExit = [this, id] {
      // Frames can overlap, so the next face may report its enter before this one reports its
      // exit. If 8 is entered before 7 is left, the late exit of 7 must not clear the hover of 8.
      if (_hoveredFaceId != id) return;
      _hoveredFaceId.reset();
      _syncFacePainters();
    };
    actions.onTap = [this, face, frame] { _emitFaceFlyoutAnchor(face, frame); };
    actions.replaced = replaced;
    // Copies the page's function into the action, so that it outlives a change of inputs. A face
    // that was not replaced gets no restore action.
    if (replaced && _in.onRestoreFace) actions.onRestore = [restore = _in.onRestoreFace, face] { restore(face); };
    if (_in.onDeleteFace) actions.onDelete = [remove = _in.onDeleteFace, face] { remove(face); };
    actions.showCornerBadge = replaced && badges;
    // The target lies over the photo and takes the press, so it has to pass drags on for panning
    // to work from a face.
    actions.onDragPan = [viewport = _viewport](QPointF delta) { viewport->applyPanDelta(delta); };
    target->setActions(std::move(actions));
    _content->placeInContent(target, frame);
    target->setContentSide(frame.width());
    target->setVisible(shown);
    target->raise();  // the later face takes the pointer where frames overlap
  }
}

// The anchor is the frame's top right corner in window coordinates. Before the content is visible
// and has a size no mapping is possible, and the corner is passed on in content units.
void OgpImageFaceOverlay::_emitFaceFlyoutAnchor(const OgpFaceModel& face, const QRectF& frame) {
  QPointF anchor = frame.topRight();
  if (_content->isVisible() && !_content->size().isEmpty()) {
    anchor = _content->mapTo(window(), _content->fromContent(frame.topRight()).toPoint());
  }
  if (_in.onFaceTap) _in.onFaceTap(face, anchor);
}
