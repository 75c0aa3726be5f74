/*
 * Holds the present transform and at most one animated run between two transforms; the caller
 * supplies the elapsed time through advanceTo. Wheel, pan and reset drop the run and change the
 * transform directly.
 */
#include "pick_photo/page/gallery/pp_gallery_zoom.h"

#include <algorithm>
#include <cmath>

QEasingCurve PpGalleryZoom::easeOut() {
  // cubic-bezier(0, 0, 0.58, 1)
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

void PpGalleryZoom::wheel(double delta, QPointF point) {
  _animation.reset();
  // One notch away from the user is −120: e^0.24 ≈ 1.27, so scale 1 becomes about 1.27.
  const double wanted = _transform.scale * std::exp(-delta / kWheelScaleFactor);
  const double scale = std::max(kMinScale, std::min(kMaxScale, wanted));
  // Taken from the clamped scale: at a limit the ratio is 1 and the picture does not drift.
  const double ratio = scale / _transform.scale;
  _transform.offset = point - (point - _transform.offset) * ratio;
  _transform.scale = scale;
}

void PpGalleryZoom::pan(QPointF delta) {
  _animation.reset();
  _transform.offset += delta;
}

PpZoomTransform PpGalleryZoom::doubleClickTarget(const PpZoomTransform& from, QPointF point) {
  if (!from.isIdentity()) return {};
  // With p = 100 the offset is −200, and 3 × 100 − 200 = 100: the point stays put.
  return {kDoubleClickScale, -point * (kDoubleClickScale - 1)};
}

PpZoomTransform PpGalleryZoom::stepTarget(double scale, bool zoomIn, QSizeF windowSize) {
  const double target = zoomIn ? scale + 1 : scale - 1;
  const QPointF middle(windowSize.width() / 2, windowSize.height() / 2);
  // An earlier pan is not carried over: the window's middle maps to itself at the target.
  return {target, -middle * (target - 1)};
}

void PpGalleryZoom::doubleClick(QPointF point) { _animateTo(doubleClickTarget(_transform, point)); }

void PpGalleryZoom::zoomStep(bool zoomIn, QSizeF windowSize) {
  if (zoomIn ? !canZoomIn() : !canZoomOut()) return;
  _animateTo(stepTarget(scale(), zoomIn, windowSize));
}

void PpGalleryZoom::reset() {
  _animation.reset();
  _transform = {};
}

// Starts from the transform of this moment, so interrupting a run causes no jump.
void PpGalleryZoom::_animateTo(const PpZoomTransform& target) { _animation = Animation{_transform, target}; }

bool PpGalleryZoom::advanceTo(double elapsedMs) {
  if (!_animation) return false;
  const double t = std::max(0.0, std::min(1.0, elapsedMs / kAnimationMs));
  const double eased = _curve.valueForProgress(t);
  const Animation& run = *_animation;
  _transform.scale = run.from.scale + (run.to.scale - run.from.scale) * eased;
  _transform.offset = run.from.offset + (run.to.offset - run.from.offset) * eased;
  if (t < 1.0) return true;
  // Set exactly, since isIdentity compares without a tolerance.
  _transform = run.to;
  _animation.reset();
  return false;
}
