/*
 * Each curve is a Bézier-spline QEasingCurve with one cubic segment; the segment has to end at (1,
 * 1), where Qt expects a complete easing curve to finish.
 */
#include "optimal_group_photo/preview/ogp_easing_curves.h"

#include <QPointF>

namespace {

QEasingCurve cubicBezier(QPointF first, QPointF second) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(first, second, QPointF(1, 1));
  return curve;
}

}  // namespace

QEasingCurve ogpEaseOut() { return cubicBezier({0, 0}, {0.58, 1}); }
QEasingCurve ogpEaseInOutCubic() { return cubicBezier({0.645, 0.045}, {0.355, 1}); }
QEasingCurve ogpEaseOutCubic() { return cubicBezier({0.215, 0.61}, {0.355, 1}); }
QEasingCurve ogpEaseOutBack() { return cubicBezier({0.175, 0.885}, {0.32, 1.275}); }
