/*
 * Flattens a path into polylines and copies each up to a share of its own length, which gives the
 * partial stroke of a frame for a progress between 0 and 1.
 */
#include "optimal_group_photo/preview/ogp_outline_progress.h"

#include <QLineF>
#include <QPolygonF>

#include "utils/clamp_between.h"

namespace {

double polylineLength(const QPolygonF& polygon) {
  double length = 0;
  for (qsizetype i = 1; i < polygon.size(); ++i) length += QLineF(polygon[i - 1], polygon[i]).length();
  return length;
}

void appendLeadingPart(QPainterPath& out, const QPolygonF& polygon, double fraction) {
  if (polygon.isEmpty()) return;
  // For a closed 100 by 50 rectangle the length is 300; a fraction of 0.5 leaves 150, which the
  // first two sides use up exactly, and the loop ends.
  double remaining = polylineLength(polygon) * fraction;
  out.moveTo(polygon.first());
  for (qsizetype i = 1; i < polygon.size() && remaining > 0; ++i) {
    const QLineF segment(polygon[i - 1], polygon[i]);
    if (segment.length() <= remaining) {
      out.lineTo(polygon[i]);
      remaining -= segment.length();
    } else {
      // The segment is longer than `remaining`, which is above 0 here, so this never divides by
      // zero.
      out.lineTo(segment.pointAt(remaining / segment.length()));
      remaining = 0;
    }
  }
}

}  // namespace

QPainterPath ogpLeadingPartOfPath(const QPainterPath& path, double fraction) {
  QPainterPath out;
  for (const QPolygonF& contour : path.toSubpathPolygons()) appendLeadingPart(out, contour, fraction);
  return out;
}

void ogpDrawRRectStrokeProgress(QPainter& painter, const QRectF& rect, double radius, const QPen& pen, double progress) {
  const double p = value_bounds::clampBetween(progress, 0, 1);
  if (p <= 0) return;
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (p >= 1) {
    painter.drawRoundedRect(rect, radius, radius);
  } else {
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    painter.drawPath(ogpLeadingPartOfPath(outline, p));
  }
  painter.restore();
}
