/*
 * Shows the brush cursor on a transparent widget and limits repainting to the area it touches.
 * Setting new inputs invalidates the old and the new area together; painting then scales from
 * preview pixels to the widget's size and draws the shapes. Both the area and the painting derive
 * from the same inputs and the same scale, so a change to one must be made in the other.
 */
#include "optimal_group_photo/preview/ogp_clone_stamp_cursor_layer.h"

#include <QPaintEvent>
#include <QPainter>

OgpCloneStampCursorLayer::OgpCloneStampCursorLayer(QWidget* parent) : QWidget(parent) {
  // Presses and moves pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

void OgpCloneStampCursorLayer::setCursorInputs(std::optional<OgpCloneStampCursorInputs> inputs) {
  if (inputs == _inputs) return;
  // Only where the cursor was and where it is now: what lies beneath repaints there and nowhere else.
  const QRect before = drawnArea();
  _inputs = std::move(inputs);
  update(before | drawnArea());
}

QRect OgpCloneStampCursorLayer::drawnArea() const {
  if (!_inputs || _inputs->content.isEmpty()) return {};
  const OgpCloneStampCursorShapes shapes = ogpCloneStampCursorShapes(*_inputs);
  QRectF area;
  // A line reaches half its width beyond its path, so a full width of margin covers it.
  const double pad = shapes.hairline;
  if (shapes.crosshair) {
    const double arm = shapes.crosshairHalfLength + pad;
    area |= QRectF(shapes.crosshair->x() - arm, shapes.crosshair->y() - arm, 2 * arm, 2 * arm);
  }
  if (shapes.ringCentre && shapes.ringRadius) {
    const double reach = *shapes.ringRadius + pad;
    area |= QRectF(shapes.ringCentre->x() - reach, shapes.ringCentre->y() - reach, 2 * reach, 2 * reach);
  }
  // With content 400 wide on a widget 200 wide the factor is 0.5: a ring of radius 20 with a
  // hairline of 1 spans 42 preview pixels, thus 21 on the widget.
  const double sx = width() / _inputs->content.width();
  const double sy = height() / _inputs->content.height();
  // A screen pixel more on every side for the smoothed edges.
  return QRectF(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void OgpCloneStampCursorLayer::paintEvent(QPaintEvent*) {
  if (!_inputs || _inputs->content.isEmpty()) return;
  QPainter painter(this);
  painter.scale(width() / _inputs->content.width(), height() / _inputs->content.height());
  ogpPaintCloneStampCursor(painter, *_inputs);
}
