// The zoom and pan of the pick galleries' single-photo viewer, without a screen: a view point p is drawn at
// offset + p × scale. The wheel zooms about the pointer within 0.8 … 5; a double click zooms to 3× about its
// point and back; the buttons step the scale by one about the window's middle, unclamped, enabled while the
// scale is above 1 (out) or below 5 (in). Animated changes run 300 ms on an ease-out curve.
#pragma once

#include <QEasingCurve>
#include <QPointF>
#include <QSizeF>

#include <optional>

#include "app_export.h"

struct APP_EXPORT PpZoomTransform {
  double scale = 1.0;
  QPointF offset;

  bool isIdentity() const { return scale == 1.0 && offset.isNull(); }
  QPointF map(QPointF point) const { return offset + point * scale; }
  bool operator==(const PpZoomTransform&) const = default;
};

class APP_EXPORT PpGalleryZoom {
 public:
  static constexpr double kMinScale = 0.8;
  static constexpr double kMaxScale = 5.0;
  static constexpr double kWheelScaleFactor = 500.0;
  static constexpr double kDoubleClickScale = 3.0;
  static constexpr int kAnimationMs = 300;

  const PpZoomTransform& transform() const { return _transform; }
  // The largest axis scale of the transform, as the buttons read it.
  double scale() const { return _transform.scale; }
  bool canZoomIn() const { return scale() < kMaxScale; }
  bool canZoomOut() const { return scale() > 1.0; }
  bool animating() const { return _animation.has_value(); }

  // A scroll of `delta` (120 a notch, positive scrolling down, towards the user) at `point`: scale × e^(−delta / 500),
  // kept within the limits, the point staying under the pointer. Stops an animation.
  void wheel(double delta, QPointF point);
  // A drag by `delta` view pixels.
  void pan(QPointF delta);
  // Starts the double-click animation: to 3× about `point` from the identity, else back to the identity.
  void doubleClick(QPointF point);
  // Starts a button step: scale ± 1 about the middle of a window of `windowSize`.
  void zoomStep(bool zoomIn, QSizeF windowSize);
  // Back to the identity at once (stepping to another photo).
  void reset();
  // Moves an animation to `elapsedMs` after its start; true while it runs on.
  bool advanceTo(double elapsedMs);

  static PpZoomTransform doubleClickTarget(const PpZoomTransform& from, QPointF point);
  static PpZoomTransform stepTarget(double scale, bool zoomIn, QSizeF windowSize);

 private:
  struct Animation {
    PpZoomTransform from;
    PpZoomTransform to;
  };
  void _animateTo(const PpZoomTransform& target);

  PpZoomTransform _transform;
  std::optional<Animation> _animation;
  QEasingCurve _curve = easeOut();

  static QEasingCurve easeOut();
};
