/*
 * Tests a candidate against the listed boxes until one overlaps it enough; boxes without area take
 * no part on either side.
 */
#include "service/face_box/group_face_box_suppression.h"

#include <algorithm>

namespace {

bool gprHasArea(const QRectF& box) { return box.width() > 0 && box.height() > 0; }

double gprIntersectionOverUnion(const QRectF& a, const QRectF& b) {
  const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
  const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
  // Without this exit, two boxes apart in both directions would multiply two negative extents into
  // a positive area.
  if (width <= 0 || height <= 0) return 0;
  const double intersection = width * height;
  // Two 10x10 boxes shifted sideways by 5 share 50 of 150, about 0.33, so they do not count as a
  // repeat.
  const double unionArea = a.width() * a.height() + b.width() * b.height() - intersection;
  return unionArea > 0 ? intersection / unionArea : 0;
}

}  // namespace

bool gprGroupFaceBoxSuppressedByList(const std::vector<QRectF>& boxes, const QRectF& candidate) {
  if (!gprHasArea(candidate)) return false;
  return std::ranges::any_of(boxes, [&candidate](const QRectF& box) {
    return gprHasArea(box) && gprIntersectionOverUnion(box, candidate) >= kGprGroupFaceBoxRepeatIou;
  });
}
