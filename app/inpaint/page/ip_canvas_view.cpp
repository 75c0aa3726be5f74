/*
 * Holds the scale and offset that map photo points to the viewport. layout() runs first and
 * remembers the viewport size, which later zooms and drags need for their pan limits. Until the
 * user zooms or drags, the view refits on each resize; after that, resizes keep the chosen part of
 * the photo centred, and a fit request turns refitting on again.
 */
#include "inpaint/page/ip_canvas_view.h"

#include <algorithm>

#include "page/component/common/zoomable_viewport_state.h"
#include "utils/preview_zoom_pointer.h"

namespace {

double clampedScale(double scale) {
  return std::min(IpCanvasView::kMaxScale, std::max(IpCanvasView::kMinScale, scale));
}

}  // namespace

QPointF IpCanvasPhoto::maxPoint() const {
  if (pixelWidth >= 1 && pixelHeight >= 1) {
    // The last pixel starts one pixel before the edge: 200 pixels at ratio 2 are 100 units wide,
    // but the largest x is 99.5.
    return {(pixelWidth - 1) / pixelRatio, (pixelHeight - 1) / pixelRatio};
  }
  return {size.width(), size.height()};
}

bool IpCanvasPhoto::contains(QPointF point) const {
  const QPointF limit = maxPoint();
  return point.x() >= 0 && point.y() >= 0 && point.x() <= limit.x() && point.y() <= limit.y();
}

QPointF IpCanvasPhoto::clamped(QPointF point) const {
  const QPointF limit = maxPoint();
  return {std::min(limit.x(), std::max(0.0, point.x())), std::min(limit.y(), std::max(0.0, point.y()))};
}

void IpCanvasView::layout(QSizeF viewport, QSizeF photo, bool fitRequested) {
  const std::optional<QSizeF> old = _viewportSize;
  const bool resized = !old || *old != viewport;
  // Stored before the early returns, so that pan(), apply() and the next layout compare against
  // the current size.
  _viewportSize = viewport;
  // Fitting into a viewport of no height or width leaves a scale of 0, which the formula below
  // would divide by, so such a view is fitted anew.
  if (fitRequested || _scale <= 0) {
    fit(viewport, photo);
    _autoFit = true;
    return;
  }
  if (!resized) return;
  if (_autoFit || !old || old->width() <= 0) {
    if (_autoFit) fit(viewport, photo);
    return;
  }
  // Keeps the photo point under the old centre at the new centre, the scale following the width.
  const double scale = clampedScale(_scale * viewport.width() / old->width());
  const QPointF oldCentre(old->width() / 2, old->height() / 2);
  const QPointF newCentre(viewport.width() / 2, viewport.height() / 2);
  // Example: at scale 1 and offset (0, 0), going from 800×600 to 400×600 gives scale 0.5. The
  // photo point (400, 300) was central, so the offset becomes (200, 300) − (200, 150) = (0, 150),
  // before the pan limits apply.
  const QPointF offset = newCentre - (oldCentre - _panOffset) / _scale * scale;
  _scale = scale;
  _panOffset = zoomableClampPanOffset(offset, viewport, photo, _scale);
}

void IpCanvasView::fit(QSizeF viewport, QSizeF photo) {
  if (photo.width() <= 0 || photo.height() <= 0) return;
  // Tries the height first and falls back to the width: a 400×200 photo in 800×600 would get scale
  // 3 and be 1200 wide, so it gets 2 and covers 800×400.
  double scale = viewport.height() / photo.height();
  if (photo.width() * scale > viewport.width()) scale = viewport.width() / photo.width();
  _scale = scale;  // not limited to the zoom range: a small photo fills the view
  _panOffset = zoomableClampPanOffset(zoomableCenterOffset(viewport, photo, scale), viewport, photo, scale);
}

void IpCanvasView::apply(std::optional<QPointF> offset, double scale, QSizeF photo) {
  // Without an offset nothing changes, and automatic fitting stays on.
  if (!offset) return;
  _autoFit = false;
  _scale = scale;
  _panOffset = zoomableClampPanOffset(*offset, _viewportSize.value_or(QSizeF()), photo, _scale);
}

void IpCanvasView::wheelZoom(QPointF anchor, double dy, QSizeF photo) {
  const std::optional<PreviewZoom> zoom = computePreviewWheelZoom(
      _panOffset, anchor, _scale, dy, photo.width(), photo.height(), PreviewZoomBounds{kMinScale, kMaxScale});
  if (zoom) apply(zoom->offset, zoom->scale, photo);
}

void IpCanvasView::pinchZoom(QPointF anchor, double factor, QSizeF photo) {
  const std::optional<PreviewZoom> zoom = computePreviewPinchZoom(
      _panOffset, anchor, _scale, factor, photo.width(), photo.height(), PreviewZoomBounds{kMinScale, kMaxScale});
  if (zoom) apply(zoom->offset, zoom->scale, photo);
}

void IpCanvasView::pan(QPointF delta, QSizeF photo) {
  if (!_viewportSize || photo.width() <= 0 || photo.height() <= 0) return;
  _autoFit = false;
  _panOffset = zoomableClampPanOffset(_panOffset + delta, *_viewportSize, photo, _scale);
}

double ipBrushRadius(std::optional<QSizeF> photo, double brushRatio) {
  if (!photo) return 10;
  // A 1000×800 photo at ratio 0.15 gives 120. The result is in photo units, so zooming does not
  // change it.
  return std::min(10000.0, std::max(1.0, std::min(photo->width(), photo->height()) * brushRatio));
}
