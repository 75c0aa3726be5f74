/*
 * Maps a pointer position to a crop handle, and a drag to a new rectangle or angle. The hit test
 * works in screen pixels while the rectangle drags work in fractions of the photo, so the caller
 * divides its pixel offsets by the box size first. Results are computed from the values at the
 * start of the drag, and nothing is kept between calls.
 */
#include "portrait_retouch/page/pr_crop_overlay_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool near(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < kPrCropHitTolerance; }

// Shortens the span by the tolerance at both ends, leaving those to the corners: an edge from 100
// to 300 is grabbed between 116 and 284. A span of 32 or less never matches.
bool between(double v, double low, double high) {
  return low + kPrCropHitTolerance < v && v < high - kPrCropHitTolerance;
}

// Bounds can cross on a rectangle already smaller than the minimum: the photo's 0..1 then wins.
double lowEdge(double v, double partner) { return std::max(std::min(v, partner - kPrCropMinSize), 0.0); }
// With the left edge at 0.4, a request of 0.3 becomes 0.45. With it at 0.97 the minimum asks for
// 1.02, and the photo's border caps it at 1.
double highEdge(double v, double partner) { return std::min(std::max(v, partner + kPrCropMinSize), 1.0); }

// Clamps against the opposite edge in rect. prCropDragRect picks at most one edge per axis, so
// that edge still has its start value.
void applyEdges(PrCropRect& rect, const PrCropRect& start, double dx, double dy, bool l, bool t, bool r, bool b) {
  if (l) rect.left = lowEdge(start.left + dx, rect.right);
  if (r) rect.right = highEdge(start.right + dx, rect.left);
  if (t) rect.top = lowEdge(start.top + dy, rect.bottom);
  if (b) rect.bottom = highEdge(start.bottom + dy, rect.top);
}

// Clamps the top left corner, then adds the size back, so a move never resizes. With width 0.4 and
// left 0.5, a dx of 0.3 stops at left 0.6 and right 1.
PrCropRect moved(const PrCropRect& start, double dx, double dy) {
  const double w = start.right - start.left;
  const double h = start.bottom - start.top;
  PrCropRect rect;
  rect.left = std::max(std::min(start.left + dx, 1 - w), 0.0);
  rect.top = std::max(std::min(start.top + dy, 1 - h), 0.0);
  rect.right = rect.left + w;
  rect.bottom = rect.top + h;
  return rect;
}

}  // namespace

PrCropHandle prCropHitTest(QPointF p, const QRectF& r) {
  // When corners lie close enough for several to match, the first one tested wins.
  if (near(p, r.topLeft())) return PrCropHandle::TopLeft;
  if (near(p, r.topRight())) return PrCropHandle::TopRight;
  if (near(p, r.bottomLeft())) return PrCropHandle::BottomLeft;
  if (near(p, r.bottomRight())) return PrCropHandle::BottomRight;
  const bool alongX = between(p.x(), r.left(), r.right());
  const bool alongY = between(p.y(), r.top(), r.bottom());
  if (std::abs(p.y() - r.top()) < kPrCropHitTolerance && alongX) return PrCropHandle::Top;
  if (std::abs(p.y() - r.bottom()) < kPrCropHitTolerance && alongX) return PrCropHandle::Bottom;
  if (std::abs(p.x() - r.left()) < kPrCropHitTolerance && alongY) return PrCropHandle::Left;
  if (std::abs(p.x() - r.right()) < kPrCropHitTolerance && alongY) return PrCropHandle::Right;
  // A point 15 pixels in from both sides of a corner is about 21 from it and outside both edge
  // spans, so it lands here.
  if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) return PrCropHandle::Inside;
  return PrCropHandle::Rotate;
}

Qt::CursorShape prCropHandleCursor(PrCropHandle handle) {
  switch (handle) {
    case PrCropHandle::TopLeft:
    case PrCropHandle::BottomRight: return Qt::SizeFDiagCursor;
    case PrCropHandle::TopRight:
    case PrCropHandle::BottomLeft: return Qt::SizeBDiagCursor;
    case PrCropHandle::Top:
    case PrCropHandle::Bottom: return Qt::SizeVerCursor;
    case PrCropHandle::Left:
    case PrCropHandle::Right: return Qt::SizeHorCursor;
    case PrCropHandle::Inside: return Qt::SizeAllCursor;
    // The overlay paints its own rotate icon at the pointer.
    case PrCropHandle::Rotate: return Qt::BlankCursor;
    case PrCropHandle::None: break;
  }
  return Qt::ArrowCursor;
}

PrCropRect prCropDragRect(PrCropHandle handle, const PrCropRect& start, double dx, double dy) {
  PrCropRect rect = start;
  switch (handle) {
    case PrCropHandle::TopLeft: applyEdges(rect, start, dx, dy, true, true, false, false); break;
    case PrCropHandle::TopRight: applyEdges(rect, start, dx, dy, false, true, true, false); break;
    case PrCropHandle::BottomLeft: applyEdges(rect, start, dx, dy, true, false, false, true); break;
    case PrCropHandle::BottomRight: applyEdges(rect, start, dx, dy, false, false, true, true); break;
    case PrCropHandle::Top: applyEdges(rect, start, dx, dy, false, true, false, false); break;
    case PrCropHandle::Bottom: applyEdges(rect, start, dx, dy, false, false, false, true); break;
    case PrCropHandle::Left: applyEdges(rect, start, dx, dy, true, false, false, false); break;
    case PrCropHandle::Right: applyEdges(rect, start, dx, dy, false, false, true, false); break;
    case PrCropHandle::Inside: return moved(start, dx, dy);
    case PrCropHandle::Rotate:
    case PrCropHandle::None: break;
  }
  return rect;
}

double prCropRotateAngle(double startAngle, QPointF startPosition, QPointF position, QPointF centre) {
  const double a0 = std::atan2(startPosition.y() - centre.y(), startPosition.x() - centre.x());
  const double a1 = std::atan2(position.y() - centre.y(), position.x() - centre.x());
  // Screen y points down, so a clockwise drag raises the angle. Crossing the left side makes atan2
  // jump: from 170 to -170 degrees gives -340, which the loops turn into 20 for a start angle of
  // 0.
  double angle = startAngle + (a1 - a0) * 180 / std::numbers::pi;
  while (angle > 180) angle -= 360;
  while (angle < -180) angle += 360;
  return angle;
}
