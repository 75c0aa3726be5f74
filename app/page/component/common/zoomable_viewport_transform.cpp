/*
 * Decides whether two transforms differ enough to be worth a report, and works out where the whole
 * content lies in the viewport.
 */
#include "page/component/common/zoomable_viewport_transform.h"

#include <cmath>

namespace {

// QSizeF's own comparison is fuzzy; a report must go out for any change of size.
bool exactlyEqual(QSizeF a, QSizeF b) { return a.width() == b.width() && a.height() == b.height(); }

}  // namespace

bool ZoomableViewportTransform::nearEquals(const ZoomableViewportTransform* a, const ZoomableViewportTransform* b) {
  // Also covers two null pointers, which count as equal; a single null does not.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return std::abs(a->scale - b->scale) < 1e-4 && std::abs(a->offset.x() - b->offset.x()) < 0.5 &&
         std::abs(a->offset.y() - b->offset.y()) < 0.5 && exactlyEqual(a->viewportSize, b->viewportSize) &&
         exactlyEqual(a->contentSize, b->contentSize) && std::abs(a->fitScale - b->fitScale) < 1e-5;
}

QRectF ZoomableViewportTransform::contentRectInViewport() const {
  // Content of 400 × 200 at scale 0.5 and offset (10, 20) covers 200 × 100 from that point.
  return QRectF(offset, QSizeF(contentSize.width() * scale, contentSize.height() * scale));
}
