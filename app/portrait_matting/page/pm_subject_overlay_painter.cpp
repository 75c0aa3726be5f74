/*
 * Draws the frame first and the four handles over it, so the outline does not show through them,
 * and restores the painter's state at the end.
 */
#include "portrait_matting/page/pm_subject_overlay_painter.h"

namespace {

const QColor kSubjectFrameAccent(0x00, 0xE6, 0x4B);
constexpr double kFrameWidth = 1.5;
constexpr double kHandleSide = 8;

}  // namespace

void pmPaintSubjectOverlay(QPainter& painter, const QRectF& bounds, bool dragging) {
  if (bounds.width() <= 0 || bounds.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor frame = kSubjectFrameAccent;
  // Only this copy of the accent is made translucent; the handles keep the opaque colour.
  frame.setAlphaF(dragging ? 0.95 : 0.75);
  painter.setPen(QPen(frame, kFrameWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bounds);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(kSubjectFrameAccent);
  for (const QPointF corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()}) {
    // Centres the handle on the corner: for a corner at (100, 50) it spans 96 to 104 and 46 to 54.
    painter.drawRect(QRectF(corner - QPointF(kHandleSide / 2, kHandleSide / 2), QSizeF(kHandleSide, kHandleSide)));
  }
  painter.restore();
}
