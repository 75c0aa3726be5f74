// Zooming a preview around the pointer with the mouse wheel, trackpad scrolling and pinching. Shared by
// the zoomable viewport and by previews that keep their own pan and zoom state and bounds.
#pragma once

#include <QPointF>

#include <optional>

#include "app_export.h"

// The new mapping after a zoom step: content point p is drawn at offset + p × scale.
struct PreviewZoom {
  QPointF offset;
  double scale = 1.0;
};

struct PreviewZoomBounds {
  double minScale = 0.05;
  double maxScale = 10.0;
};

// The point moved into the displayed content rectangle; unchanged when the content or scale is degenerate.
APP_EXPORT QPointF clampZoomAnchorToImageRect(QPointF point, QPointF offset, double scale, double contentWidth,
                                             double contentHeight);

// One wheel or trackpad scroll step of `dy` (positive zooms out), at most 10 % either way, around the
// pointer. None when dy is exactly 0.
APP_EXPORT std::optional<PreviewZoom> computePreviewWheelZoom(QPointF offset, QPointF pointer, double scale, double dy,
                                                              double contentWidth, double contentHeight,
                                                              PreviewZoomBounds bounds = {});
// One pinch step by `factor`, damped to a fifth of its change, around the pointer. None when the damped
// factor is within 1e-9 of 1.
APP_EXPORT std::optional<PreviewZoom> computePreviewPinchZoom(QPointF offset, QPointF pointer, double scale, double factor,
                                                              double contentWidth, double contentHeight,
                                                              PreviewZoomBounds bounds = {});

// The scroll amount a trackpad pan-zoom update stands for: its vertical pan delta, negated.
APP_EXPORT double previewPanZoomWheelDy(QPointF panDelta);

// Turns the cumulative scale of a running trackpad pinch into step ratios.
class APP_EXPORT PreviewPanZoomScaleTracker {
 public:
  void onStart() { _lastScale = 1.0; }
  // The ratio to the previous cumulative scale, or none when it is within 1e-9 of 1 (a NaN ratio passes).
  std::optional<double> consumeScaleDelta(double cumulativeScale);
  double lastScale() const { return _lastScale; }

 private:
  double _lastScale = 1.0;
};
