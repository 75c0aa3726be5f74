// The mask canvas's view of the current photo without a screen: image = (viewport − offset) / scale, the fit
// on layout and on resizes while fitting, resizes after a manual zoom that scale with the width and keep the
// centre, wheel and pinch zoom about the pointer, drags, and the brush radius. Sizes and points are in the
// photo's display units (pixels over the device pixel ratio).
#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

#include "app_export.h"

// The photo as the canvas sees it: its display size, and its pixel size when measured (0 until then).
struct IpCanvasPhoto {
  QSizeF size{};
  int pixelWidth = 0;
  int pixelHeight = 0;
  double pixelRatio = 1;

  // Inclusive bounds of the points a stroke may hold.
  QPointF maxPoint() const;
  bool contains(QPointF point) const;
  QPointF clamped(QPointF point) const;
};

class APP_EXPORT IpCanvasView {
 public:
  static constexpr double kMinScale = 0.05;
  static constexpr double kMaxScale = 20;

  double scale() const { return _scale; }
  QPointF panOffset() const { return _panOffset; }
  bool autoFit() const { return _autoFit; }

  // One layout at viewport size `viewport`; `fitRequested` fits whatever else holds.
  void layout(QSizeF viewport, QSizeF photo, bool fitRequested);
  void fit(QSizeF viewport, QSizeF photo);
  // Positive dy (scrolling towards the user) zooms out, at most 10 % per event.
  void wheelZoom(QPointF anchor, double dy, QSizeF photo);
  // A pinch step of `factor`, damped to a fifth of its change.
  void pinchZoom(QPointF anchor, double factor, QSizeF photo);
  // Moves the photo by `delta` within the pan bounds.
  void pan(QPointF delta, QSizeF photo);

  QPointF toImage(QPointF viewportPoint) const { return (viewportPoint - _panOffset) / _scale; }
  QPointF toViewport(QPointF imagePoint) const { return _panOffset + imagePoint * _scale; }

 private:
  void apply(std::optional<QPointF> offset, double scale, QSizeF photo);

  double _scale = 1;
  QPointF _panOffset{};
  bool _autoFit = true;
  std::optional<QSizeF> _viewportSize;
};

// The brush radius in display units: 10 without a photo, else the short side times the ratio, in [1, 10000].
APP_EXPORT double ipBrushRadius(std::optional<QSizeF> photo, double brushRatio);
