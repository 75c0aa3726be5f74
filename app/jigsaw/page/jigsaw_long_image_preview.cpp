/*
 * Lays the photos out as one strip, paints it and lets the user select or swap them. layout()
 * derives all sizes from the controller's state and the widget's size; canvas() and itemRect()
 * turn them into widget coordinates, which painting, hit testing and the action buttons share.
 * Painting also queues the strip's real size back to the controller when the stored one differs.
 * Mouse release is not overridden here, so the gesture begun by a press is left to the base view.
 */
#include "jigsaw/page/jigsaw_long_image_preview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_preview_paint.h"

namespace {

// The value 1 means a vertical strip; any other value is laid out horizontally.
bool verticalStrip(const JigsawToolState& state) { return state.longImageType == 1; }

}  // namespace

JigsawLongImagePreview::JigsawLongImagePreview(JigsawToolController& controller, DecodedImageCache& images,
                                               FilePickers pickers, QWidget* parent)
    : JigsawPreviewView(controller, images, std::move(pickers), parent) {}

JigsawLongLayout JigsawLongImagePreview::layout() const {
  const JigsawToolState& state = _controller.state();
  // Sizes beyond the number of photos are cut off, so they get no item in the strip.
  return jigsawLongLayout(state, state.imageSizes.mid(0, state.photos.size()), QSizeF(size()));
}

QRectF JigsawLongImagePreview::canvas() const {
  const JigsawLongLayout l = layout();
  const QPointF drag = _controller.state().dragOffset;
  // Centred in the widget, then shifted by the drag offset: a strip 300 wide in a widget 800 wide
  // with an offset of 20 starts at x = 270.
  return QRectF(width() / 2.0 - l.displayWidth / 2 + drag.x(), height() / 2.0 - l.displayHeight / 2 + drag.y(),
                l.displayWidth, l.displayHeight);
}

QRectF JigsawLongImagePreview::itemRect(int index) const {
  const JigsawLongLayout l = layout();
  // An index outside the strip gives an empty rectangle, which contains no point and is skipped
  // when painting.
  if (index < 0 || index >= l.lengths.size()) return {};
  const bool vertical = verticalStrip(_controller.state());
  double along = l.displayBorder();
  // Walks the strip up to the item. With a display border of 10, a display spacing of 5, a scale
  // of 0.5 and lengths 400 and 600, item 1 starts at 10 + 200 + 5 = 215 and is 300 long.
  for (int i = 0; i < index; ++i) along += l.lengths[i] * l.displayScale + l.displaySpacing();
  const double length = l.lengths[index] * l.displayScale;
  const QPointF origin = canvas().topLeft();
  return vertical ? QRectF(origin.x() + l.displayBorder(), origin.y() + along, l.displayInnerSize(), length)
                  : QRectF(origin.x() + along, origin.y() + l.displayBorder(), length, l.displayInnerSize());
}

std::optional<QPoint> JigsawLongImagePreview::actionsAt() const {
  const JigsawToolState& state = _controller.state();
  const int current = state.currentIndex;
  // No position is given in hands-free mode or when no existing photo is selected.
  if (state.handsFreeMode || current < 0 || current >= state.photos.size()) return std::nullopt;
  const QRectF item = itemRect(current);
  // Beside the whole strip when vertical, beside the selected photo when horizontal.
  const double left = verticalStrip(state) ? canvas().right() + 10 : item.right() + 10;
  return QPoint(int(left), int(item.top()));
}

// Stores the measured size for the rest of the program. It is queued because the controller must
// not change during a paint, and only on a difference, so repaints stop posting updates once the
// stored values match.
void JigsawLongImagePreview::scheduleRealSize(const JigsawLongLayout& layout) {
  const JigsawToolState& state = _controller.state();
  // A stored width (vertical) or height (horizontal) of 0 also counts as a change, even if the
  // overall size already agrees.
  const bool sizeChanged = layout.realWidth != state.jigsawWidth || layout.realHeight != state.jigsawHeight ||
                           (verticalStrip(state) ? state.longImageWidth : state.longImageHeight) == 0;
  if (!sizeChanged) return;
  QPointer<JigsawLongImagePreview> alive(this);
  // The layout is captured by value, as the caller's local is gone when the call runs.
  QMetaObject::invokeMethod(this, [alive, layout] {
    if (alive) alive->_controller.updateLongImageRealSize(layout.realWidth, layout.realHeight, layout.baseSize);
  }, Qt::QueuedConnection);
}

void JigsawLongImagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kJigsawPreviewBackground);
  const JigsawToolState& state = _controller.state();
  if (state.photos.isEmpty()) return;
  const JigsawLongLayout l = layout();
  scheduleRealSize(l);
  // Before any photo's size is known the strip has no extent, and fitting it would zoom to the largest step;
  // the fit waits for a strip it can measure.
  if (l.baseSize >= 1 && l.length >= 1) scheduleAutoScale(l.fitScale * 100);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(canvas(), state.bgColor);
  for (int i = 0; i < l.lengths.size(); ++i) paintItem(painter, i);
  // Drawn after the items so that the dragged photo floats above them.
  if (state.dragSourceIndex && state.dragMousePosition && *state.dragSourceIndex < state.photos.size()) {
    const std::optional<QImage> photo = displayPhoto(*state.dragSourceIndex);
    paintJigsawDragImage(painter, state, *state.dragSourceIndex, photo, mapFromGlobal(*state.dragMousePosition));
  }
}

void JigsawLongImagePreview::paintItem(QPainter& painter, int index) const {
  const JigsawToolState& state = _controller.state();
  const QRectF box = itemRect(index);
  if (box.width() <= 0 || box.height() <= 0) return;
  // The shadow follows the item's width: 400 wide with a blur of 50 gives 400 * 0.5 * 0.05 = 10.
  if (state.shadowBlur > 0) paintJigsawCellShadow(painter, box, box.width() * state.shadowBlur / 100 * 0.05);
  QPainterPath clip;
  clip.addRect(box);
  const bool dragged = state.dragSourceIndex == index;
  if (dragged) {
    painter.fillRect(box, QColor(0x32, 0x31, 0x30, 77));  // the dragged photo's place
  } else if (!state.imageSizes.value(index)) {
    painter.fillRect(box, QColor(255, 255, 255, 26));  // a size that cannot be read: an empty square
  } else {
    paintJigsawCellPhoto(painter, state, index, displayPhoto(index), box, clip);
  }
  if (state.handsFreeMode) return;
  const bool dropTarget = state.dragSourceIndex && !dragged && state.hoveredCellIndex == index;
  // During a swap the selection frame is hidden, leaving the drop target as the only item that can
  // be marked.
  paintJigsawCellFrames(painter, clip, box, state.currentIndex == index && !state.dragSourceIndex, dropTarget);
}

// Points on the border or between items belong to no photo.
std::optional<int> JigsawLongImagePreview::itemAt(QPointF point) const {
  const int count = int(_controller.state().photos.size());
  for (int i = 0; i < count; ++i)
    if (itemRect(i).contains(point)) return i;
  return std::nullopt;
}

void JigsawLongImagePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The strip has no empty cells, so the fourth field stays false.
  _gesture = JigsawPreviewGesture{event->position(), event->position(), itemAt(event->position()), false, false};
}

void JigsawLongImagePreview::mouseMoveEvent(QMouseEvent* event) {
  const JigsawToolState& state = _controller.state();
  if (!_gesture || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF delta = event->position() - _gesture->lastAt;
  _gesture->lastAt = event->position();
  // Hands-free mode moves the canvas wherever the press landed, so it comes before the target
  // test.
  if (state.handsFreeMode) return _controller.updateDragOffset(delta);
  if (!_gesture->target) return;
  if (!_gesture->dragging) {
    // Shorter movements leave the gesture a click, so a slightly unsteady press does not start a
    // swap.
    if ((event->position() - _gesture->pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    // Photos are never panned inside their items: a drag is always a swap.
    _gesture->dragging = true;
    _controller.changeIndex(*_gesture->target);
    _controller.startDragSwap(*_gesture->target);
  }
  // Runs on the starting move as well, so the floating photo has a position from the first step of
  // the swap.
  _controller.updateDragMousePosition(mapToGlobal(event->position()));
  const std::optional<int> over = itemAt(event->position());
  // Over its own item or over no item the hovered index is cleared, so the photo cannot become its
  // own target.
  _controller.updateHoveredCellIndex(over && over != _gesture->target ? over : std::nullopt);
}
