/*
 * Computes zoom steps that keep the content point under the anchor in place on screen. Wheel and
 * pinch follow one path: turn the input into a factor, clamp the anchor to the displayed image and
 * the new scale to the bounds, then let zoomAround() derive the offset. The scale tracker is the
 * one part with state and needs onStart() at the start of each pinch.
 */
#include "utils/preview_zoom_pointer.h"

#include <cmath>

#include "utils/clamp_between.h"

namespace {

constexpr double kWheelSensitivity = 0.0011;
constexpr double kMaxWheelStep = 0.1;
constexpr double kPinchDamping = 0.2;

// (anchor - offset) / scale is the content point under the anchor, so scale must not be 0. With
// offset 0, anchor 100 and scale 1 to 2, the new offset is 100 - 100 * 2 = -100.
PreviewZoom zoomAround(QPointF offset, QPointF anchor, double scale, double newScale) {
  const QPointF newOffset = anchor - (anchor - offset) / scale * newScale;
  return {newOffset, newScale};
}

}  // namespace

QPointF clampZoomAnchorToImageRect(QPointF point, QPointF offset, double scale, double contentWidth,
                                   double contentHeight) {
  if (contentWidth <= 0 || contentHeight <= 0 || !std::isfinite(scale) || scale <= 0) return point;
  return {value_bounds::clampBetween(point.x(), offset.x(), offset.x() + contentWidth * scale),
          value_bounds::clampBetween(point.y(), offset.y(), offset.y() + contentHeight * scale)};
}

std::optional<PreviewZoom> computePreviewWheelZoom(QPointF offset, QPointF pointer, double scale, double dy,
                                                   double contentWidth, double contentHeight, PreviewZoomBounds bounds) {
  if (dy == 0) return std::nullopt;
  const QPointF anchor = clampZoomAnchorToImageRect(pointer, offset, scale, contentWidth, contentHeight);
  // A dy of 50 gives exp(-0.055), about 0.946; a dy of 200 would give about 0.80 and is held at
  // 0.9.
  const double factor =
      value_bounds::clampBetween(std::exp(-dy * kWheelSensitivity), 1 - kMaxWheelStep, 1 + kMaxWheelStep);
  const double newScale = value_bounds::clampBetween(scale * factor, bounds.minScale, bounds.maxScale);
  return zoomAround(offset, anchor, scale, newScale);
}

std::optional<PreviewZoom> computePreviewPinchZoom(QPointF offset, QPointF pointer, double scale, double factor,
                                                   double contentWidth, double contentHeight, PreviewZoomBounds bounds) {
  // A factor of 1.5 becomes 1.1, and 0.5 becomes 0.9.
  const double damped = (factor - 1) * kPinchDamping + 1;
  if (std::abs(damped - 1) < 1e-9) return std::nullopt;
  const QPointF anchor = clampZoomAnchorToImageRect(pointer, offset, scale, contentWidth, contentHeight);
  const double newScale = value_bounds::clampBetween(scale * damped, bounds.minScale, bounds.maxScale);
  return zoomAround(offset, anchor, scale, newScale);
}

double previewPanZoomWheelDy(QPointF panDelta) { return -panDelta.y(); }

// After onStart(), cumulative scales of 1.0, 1.2 and 1.5 give none, 1.2 and 1.25. The stored scale
// moves on with each call, also when none is returned.
std::optional<double> PreviewPanZoomScaleTracker::consumeScaleDelta(double cumulativeScale) {
  const double ratio = cumulativeScale / _lastScale;
  _lastScale = cumulativeScale;
  // A NaN ratio fails the comparison below and is handed on, as the callers expect.
  if (!(std::abs(ratio - 1) <= 1e-9)) return ratio;
  return std::nullopt;
}
