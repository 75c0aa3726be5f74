/*
 * Records a drag as two viewport points and converts it to photo pixels only on release. The two
 * points are set and cleared together, so testing the first is enough to know that a drag runs.
 * Changes go out as dragChanged, after which a listener can read liveDrag and clipArea. Behaviour
 * comes from the rules handed to setRules; until they turn drawing on, the mouse passes through.
 */
#include "optimal_group_photo/tools/ogp_rect_drag_surface.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"
#include "page/component/common/add_face_region_geometry.h"

std::optional<QRectF> ogpDragToSnappedRect(QPointF a, QPointF b, QSize size,
                                           const std::optional<ZoomableViewportTransform>& transform,
                                           double minSide) {
  if (!transform) return std::nullopt;
  const std::optional<QRectF> cut = viewportDragToImageRect(a, b, size, *transform, minSide);
  if (!cut) return std::nullopt;
  const OgpEdgeRect snapped = ogpSnapRectToPixels({cut->left(), cut->top(), cut->right(), cut->bottom()},
                                                  size.width(), size.height());
  // Built from two corners, since right and bottom are edge coordinates, not sizes: edges 10, 20,
  // 30, 50 make a 20 × 30 rectangle.
  return QRectF(QPointF(snapped.left, snapped.top), QPointF(snapped.right, snapped.bottom));
}

// Only the corner takes the full transform; a size has no position, so it is just scaled: 10 × 20
// at scale 2 becomes 20 × 40.
QRectF ogpRectInViewport(const QRectF& rect, const ZoomableViewportTransform& transform) {
  return {transform.toViewport(rect.topLeft()), rect.size() * transform.scale};
}

OgpRectDragSurface::OgpRectDragSurface(QWidget* parent) : QWidget(parent) {
  setMouseTracking(false);
  setRules({});
}

void OgpRectDragSurface::setRules(OgpRectDragRules rules) {
  const bool wasDrawing = _rules.drawing;
  _rules = std::move(rules);
  setAttribute(Qt::WA_TransparentForMouseEvents, !_rules.drawing);
  if (_rules.drawing) {
    setCursor(Qt::CrossCursor);
  } else {
    unsetCursor();
  }
  // With drawing still on, a running drag survives new rules and is mapped by the newest transform
  // on release.
  if (wasDrawing && !_rules.drawing) _cancelDrag();
  // Sent without a drag too, since a new transform moves clipArea.
  Q_EMIT dragChanged();
}

std::optional<QRectF> OgpRectDragSurface::liveDrag() const {
  if (!_start || !_current) return std::nullopt;
  return QRectF(*_start, *_current).normalized();
}

std::optional<QRectF> OgpRectDragSurface::clipArea() const {
  if (!_rules.transform) return std::nullopt;
  return _rules.transform->contentRectInViewport().intersected(QRectF(rect()));
}

void OgpRectDragSurface::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!_rules.drawing) return;
  const Qt::MouseButtons held = event->buttons();
  if (event->button() == Qt::RightButton && held == Qt::RightButton) {
    if (dragging()) {
      _cancelDrag();
    } else if (const auto leave = _rules.onSecondaryWithoutDrag) {
      leave();
    }
  } else if (event->button() == Qt::LeftButton && held == Qt::LeftButton) {
    _start = event->position();
    _current = event->position();
    Q_EMIT dragChanged();
  }
}

void OgpRectDragSurface::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!_rules.drawing || !dragging()) return;
  _current = event->position();
  Q_EMIT dragChanged();
}

void OgpRectDragSurface::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && _rules.drawing && dragging()) _confirmDrag();
}

void OgpRectDragSurface::wheelEvent(QWheelEvent* event) {
  // Copied out because the callback may lead to setRules, which overwrites _rules while the
  // function runs.
  if (const auto zoom = _rules.onWheel) {
    zoom(event);
  } else {
    event->ignore();
  }
}


void OgpRectDragSurface::_cancelDrag() {
  if (!dragging()) return;
  _start.reset();
  _current.reset();
  Q_EMIT dragChanged();
}

void OgpRectDragSurface::_confirmDrag() {
  // Both points are cleared first, so dragging() is already false when dragChanged and onRect run.
  const QPointF start = *std::exchange(_start, std::nullopt);
  const QPointF end = *std::exchange(_current, std::nullopt);
  Q_EMIT dragChanged();
  const std::optional<QRectF> rect = ogpDragToSnappedRect(start, end, _rules.photoSize, _rules.transform,
                                                          _rules.minSide);
  if (!rect) return;
  if (const auto report = _rules.onRect) report(*rect);
}
