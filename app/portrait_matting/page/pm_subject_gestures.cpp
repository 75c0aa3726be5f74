/*
 * Turns raw pointer events into selection, move, scale and pan reports. A press in the overlay
 * either starts a drag through begin() or is remembered as an outside press; moves and the release
 * are then read according to which of the two is active. Both gestures share one click distance.
 * The inputs should be current before each overlay event, since the bounds and the scale are
 * computed from them on the spot.
 */
#include "portrait_matting/page/pm_subject_gestures.h"

#include <QLineF>

namespace {

// Strictly greater: a pointer exactly 6 away still counts as a click.
bool beyond(QPointF a, QPointF b, double distance) { return QLineF(a, b).length() > distance; }

}  // namespace

PmSubjectOverlayGesture::PmSubjectOverlayGesture(PmSubjectOverlayCallbacks callbacks)
    : _callbacks(std::move(callbacks)) {}

// The layout yields bounds in the full content; subtracting the origin makes them relative to the
// visible crop. A left edge at 120 with the crop's corner at 100 becomes 20.
QRectF PmSubjectOverlayGesture::boundsInContent() const {
  return _inputs.layout
      .opaqueBoundsInContent(_inputs.opaqueBoundsNorm, _inputs.contentSize.width(), _inputs.contentSize.height())
      .translated(-_inputs.contentOrigin);
}

std::optional<QRectF> PmSubjectOverlayGesture::boundsInViewport() const {
  if (!_inputs.transform) return std::nullopt;
  return contentRectToViewport(boundsInContent(), _inputs.transform->scale, _inputs.transform->offset);
}

void PmSubjectOverlayGesture::begin(Mode mode, QPointF point, std::optional<int> corner) {
  _outsidePointerDown.reset();
  _outsidePointerMoved = false;
  _mode = mode;
  _activeCorner = corner;
  _dragStart = point;
  _dragStartLayout = _inputs.layout;
  // Kept in content coordinates, so it can be mapped through whatever view transform holds at each
  // later move.
  _scaleAnchor = boundsInContent().center();
  _callbacks.onDragActiveChanged(true);
}

void PmSubjectOverlayGesture::pointerDown(QPointF point, bool primaryButtonAlone) {
  const std::optional<QRectF> bounds = boundsInViewport();
  // A further press during a drag is ignored and leaves the drag's start values alone.
  if (!primaryButtonAlone || _mode != Mode::None || !bounds) return;
  // Corners are tested first, because a handle overlaps the bounds and would otherwise start a
  // move.
  if (const std::optional<int> corner = hitTestCornerHandle(point, *bounds)) {
    begin(Mode::ScaleCorner, point, corner);
  } else if (bounds->contains(point)) {
    begin(Mode::Move, point, std::nullopt);
  } else {
    _outsidePointerDown = point;
    _outsidePointerMoved = false;
  }
}

void PmSubjectOverlayGesture::pointerMove(QPointF point, QPointF delta) {
  if (_mode == Mode::None) {
    if (!_outsidePointerDown) return;
    // Once set this stays set until the press ends, so coming back to the starting point does not
    // make the drag a click again. Movement within the slop is not panned, nor made up for later.
    if (!_outsidePointerMoved && beyond(point, *_outsidePointerDown, kClickSlop)) _outsidePointerMoved = true;
    if (_outsidePointerMoved && !delta.isNull()) _callbacks.onPanDelta(delta);
    return;
  }
  if (!_inputs.transform || !_dragStart || !_dragStartLayout) return;
  const PmViewportMapping& view = *_inputs.transform;
  // Each report starts from the layout at the start of the drag, so errors do not accumulate.
  if (_mode == Mode::Move) {
    PortraitMattingSubjectLayout moved = *_dragStartLayout;
    // Pointer distance is in viewport points, the offset in content units: a drag of 30 at scale 2
    // shifts the person by 15.
    moved.offset += (point - *_dragStart) / view.scale;
    _callbacks.onLayoutChanged(moved);
    return;
  }
  const QPointF anchor = _scaleAnchor * view.scale + view.offset;
  const double scale = scaleFromCornerDrag(anchor, point, *_dragStart, _dragStartLayout->scale);
  _callbacks.onLayoutChanged(layoutAfterScale(*_dragStartLayout, scale));
}

void PmSubjectOverlayGesture::endDrag() {
  _mode = Mode::None;
  _activeCorner.reset();
  _dragStart.reset();
  _dragStartLayout.reset();
  _callbacks.onDragActiveChanged(false);
}

void PmSubjectOverlayGesture::pointerUp(QPointF point) {
  if (_mode != Mode::None) {
    endDrag();
    return;
  }
  // The distance is checked again here, since a release may come far from the press with no move
  // reported in between.
  if (_outsidePointerDown && !_outsidePointerMoved && !beyond(point, *_outsidePointerDown, kClickSlop)) {
    _callbacks.onSelectionChanged(false);
  }
  _outsidePointerDown.reset();
  _outsidePointerMoved = false;
}

// Ends the drag without restoring the starting layout, so the last one reported stands. Unlike a
// release, it never deselects.
void PmSubjectOverlayGesture::pointerCancel() {
  if (_mode != Mode::None) endDrag();
  _outsidePointerDown.reset();
  _outsidePointerMoved = false;
}

void PmSubjectTapGesture::pointerDown(QPointF globalPoint, bool primaryButtonAlone, bool onPerson) {
  if (!primaryButtonAlone) return;
  _downPosition = globalPoint;
  _downOnPerson = onPerson;
}

void PmSubjectTapGesture::pointerMove(QPointF globalPoint) {
  // Leaving the click distance spoils the tap for good, even if the pointer returns before the
  // release.
  if (_downPosition && beyond(globalPoint, *_downPosition, PmSubjectOverlayGesture::kClickSlop)) _downOnPerson = false;
}

void PmSubjectTapGesture::pointerUp(QPointF globalPoint, bool onPerson) {
  // Taking the press out at once means that one press can yield at most one tap.
  const std::optional<QPointF> down = std::exchange(_downPosition, std::nullopt);
  if (down && _downOnPerson && !beyond(globalPoint, *down, PmSubjectOverlayGesture::kClickSlop) && onPerson) _onTap();
}
