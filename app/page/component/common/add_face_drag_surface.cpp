/*
 * Keeps one drag as two optional viewport points and turns it into a photo rectangle when it ends.
 * Subclasses call beginDrag, moveDrag and then finishDrag or dropDrag from their input events, and
 * paintSelection from paintEvent. finishDrag passes the points to confirm, which maps them through
 * the effective transform and either emits the box or shows the warning.
 */
#include "page/component/common/add_face_drag_surface.h"

#include <QPainter>

#include "page/component/common/add_face_region_geometry.h"
#include "page/component/common/add_face_region_painter.h"
#include "page/component/common/overlay_view_util.h"

AddFaceDragSurface::AddFaceDragSurface(QWidget* parent)
    : QWidget(parent), _viewUtil(std::make_shared<OverlayViewUtil>(this)) {}

AddFaceDragSurface::~AddFaceDragSurface() = default;

std::optional<QRectF> AddFaceDragSurface::selection() const { return addFaceSelectionInViewport(_dragStart, _dragCurrent); }

void AddFaceDragSurface::beginDrag(QPointF position) {
  _dragStart = position;
  _dragCurrent = position;
  update();
}

void AddFaceDragSurface::moveDrag(QPointF position) {
  // Pointer moves without a running drag change nothing, so callers need no check of their own.
  if (!_dragStart) return;
  _dragCurrent = position;
  update();
}

void AddFaceDragSurface::finishDrag() {
  // Both points are cleared before confirm emits, so a slot that asks isDragging already gets
  // false.
  const std::optional<QPointF> start = std::exchange(_dragStart, std::nullopt);
  const std::optional<QPointF> current = std::exchange(_dragCurrent, std::nullopt);
  update();
  if (start && current) confirm(*start, *current);
}

void AddFaceDragSurface::dropDrag() {
  _dragStart.reset();
  _dragCurrent.reset();
  update();
}

void AddFaceDragSurface::paintSelection(QPainter& painter, bool dimWhenEmpty) const {
  paintAddFaceRegion(painter, rect(), selection(), dimWhenEmpty);
}

void AddFaceDragSurface::confirm(QPointF a, QPointF b) {
  if (width() <= 0 || height() <= 0) return;
  const ZoomableViewportTransform transform = addFaceEffectiveTransform(_imageSize, _transform, size());
  if (const std::optional<QRectF> box = viewportDragToImageRect(a, b, _imageSize, transform)) {
    Q_EMIT confirmed(*box);
    return;
  }
  if (!_viewUtil) return;
  InfoBarOptions warning;
  warning.content = QString::fromUtf8(kAddFaceTooSmallMessage);
  warning.title = QString::fromUtf8(kAddFaceTooSmallTitle);
  warning.severity = InfoBarSeverity::Warning;
  _viewUtil->showInfoBar(warning);
}
