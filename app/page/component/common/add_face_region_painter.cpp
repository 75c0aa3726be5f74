/*
 * Fills the area around the box with translucent black and strokes the box, restoring the
 * painter's state on both ways out.
 */
#include "page/component/common/add_face_region_painter.h"

#include <QPainter>
#include <QPainterPath>

void paintAddFaceRegion(QPainter& painter, const QRectF& area, const std::optional<QRectF>& selection, bool dimWhenEmpty) {
  const QColor dim(0, 0, 0, qRound(0.55 * 255));
  painter.save();
  if (!selection) {
    if (dimWhenEmpty) painter.fillRect(area, dim);
    painter.restore();
    return;
  }
  QPainterPath outside;
  outside.addRect(area);
  QPainterPath box;
  box.addRect(*selection);
  // Subtracting the box leaves the photo inside it at full brightness.
  painter.fillPath(outside.subtracted(box), dim);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x00, 0xE6, 0x4B), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(*selection);
  painter.restore();
}
