/*
 * Paints both wheels from the outside in: a hue ring made of short arcs, a dark disc inside it,
 * then the marks or the handle. Screen angles start at three o'clock and grow clockwise, so 90
 * degrees are taken off each hue to put hue 0 at the top. Sizes follow from the width alone, while
 * the centre uses both dimensions. Wheels too small for their inner disc are left undrawn, and the
 * painter's state is restored after drawing.
 */
#include "portrait_retouch/page/painters/pr_color_wheel_painter.h"

#include <cmath>
#include <numbers>

#include "portrait_retouch/page/pr_wheel_math.h"

namespace {

constexpr double kPi = std::numbers::pi;

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

QPointF polar(QPointF centre, double radius, double radians) {
  return centre + QPointF(std::cos(radians), std::sin(radians)) * radius;
}

// An arc stroke from `start` sweeping clockwise on screen (Qt's arcs run counter-clockwise).
void strokeArc(QPainter& painter, QPointF centre, double radius, double start, double sweep, const QPen& pen) {
  painter.setPen(pen);
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  // Qt counts arcs in sixteenths of a degree. A start of -pi / 2 becomes 90 * 16 = 1440, the top
  // of the circle.
  painter.drawArc(box, static_cast<int>(std::lround(-start * 180 / kPi * 16)),
                  static_cast<int>(std::lround(-sweep * 180 / kPi * 16)));
}

void radialLine(QPainter& painter, QPointF centre, double degrees, double from, double to, const QPen& pen) {
  painter.setPen(pen);
  const double radians = degrees * kPi / 180;
  painter.drawLine(polar(centre, from, radians), polar(centre, to, radians));
}

}  // namespace

double prColorEditorRingOpacity(double hue, const PrColorEditorWheel& wheel) {
  double e = std::abs(hue - wheel.hueCenter);
  // Takes the shorter way round the circle: hues 350 and 10 differ by 340, which becomes 20.
  if (e > 180) e = 360 - e;
  const double inner = wheel.hueRange * 0.5;
  const double outer = wheel.hueRange * (1 + wheel.smoothness);
  if (e <= inner) return 1;
  if (e >= outer) return 0.25;
  // A half cosine joins both levels without a step. With range 30 and smoothness 0.5 the limits
  // are 15 and 45, and a distance of 30 gives 0.25 + 0.375 = 0.625. The returns above leave
  // distances strictly between the limits, so the divisor is positive.
  return 0.25 + 0.375 * (1 + std::cos(kPi * (e - inner) / (outer - inner)));
}

void prPaintColorEditorWheel(QPainter& painter, QSizeF size, const PrColorEditorWheel& wheel) {
  const QPointF c(size.width() / 2, size.height() / 2);
  const double r = size.width() / 2 - 1;
  // The dark disc has radius r - 18, which must be positive; returning before save() keeps the
  // painter's state stack balanced.
  if (r <= 18) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // One degree plus a small overlap, which hides the antialiased seams between neighbouring arcs.
  constexpr double kSweep = kPi / 180 + 0.01;
  for (int i = 0; i < 360; ++i) {
    const QColor colour = withAlpha(prHueToColor(i), prColorEditorRingOpacity(i, wheel));
    // A 16 wide pen centred on r - 8 covers r - 16 to r. Flat caps matter, as round ones would
    // spread each colour 8 pixels into its neighbours.
    strokeArc(painter, c, r - 8, i / 360.0 * 2 * kPi - kPi / 2, kSweep, QPen(colour, 16, Qt::SolidLine, Qt::FlatCap));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1A1A1A));
  painter.drawEllipse(c, r - 18, r - 18);
  painter.setBrush(prHueToColor(wheel.hueCenter));
  painter.drawEllipse(c, (r - 18) / 2, (r - 18) / 2);
  radialLine(painter, c, wheel.hueCenter - 90, r - 17, r + 1, QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  const QPen mark(withAlpha(Qt::white, 0.5), 1, Qt::SolidLine, Qt::RoundCap);
  // The side marks stand at the full range, between the end of full opacity at half the range and
  // the end of the fade.
  radialLine(painter, c, wheel.hueCenter - wheel.hueRange - 90, r - 17, r + 1, mark);
  radialLine(painter, c, wheel.hueCenter + wheel.hueRange - 90, r - 17, r + 1, mark);
  painter.restore();
}

QPointF prGradingHandlePosition(QSizeF size, const PrGradingWheel& wheel) {
  const double ring = wheel.compact ? 6 : 10;
  // Must match the inner radius in prPaintGradingWheel, or the handle leaves its disc. At width
  // 120 it is 60 - 1 - 10 - 2 = 47, so saturation 1 puts the handle about 40 from the centre and
  // its 6 pixel radius still fits.
  const double inner = size.width() / 2 - 1 - ring - 2;
  const double theta = (wheel.hue - 90) * kPi / 180;
  return polar(QPointF(size.width() / 2, size.height() / 2), wheel.saturation * inner * 0.85, theta);
}

void prPaintGradingWheel(QPainter& painter, QSizeF size, const PrGradingWheel& wheel) {
  const double ring = wheel.compact ? 6 : 10;
  const QPointF c(size.width() / 2, size.height() / 2);
  const double inner = size.width() / 2 - 1 - ring - 2;
  if (inner <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 72; ++i) {
    strokeArc(painter, c, size.width() / 2 - 1 - ring / 2, (i * 5.0 - 90) * kPi / 180, 2 * kPi / 72 + 0.02,
              QPen(prHueToColor(i * 5.0), ring, Qt::SolidLine, Qt::FlatCap));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1A1A1A));
  painter.drawEllipse(c, inner, inner);
  painter.setPen(QPen(withAlpha(Qt::white, 0.08), 0.5));
  painter.drawLine(c - QPointF(inner, 0), c + QPointF(inner, 0));
  painter.drawLine(c - QPointF(0, inner), c + QPointF(0, inner));
  // Near zero saturation the handle would sit on the centre and hide it, so a faint dot stands in
  // for it.
  if (wheel.saturation <= kPrGradingDotSaturation) {
    const double dot = wheel.compact ? 2 : 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, 0.4));
    painter.drawEllipse(c, dot, dot);
  } else {
    const QPointF handle = prGradingHandlePosition(size, wheel);
    const double radius = wheel.compact ? 4 : 6;
    painter.setPen(QPen(withAlpha(Qt::white, 0.3), 1));
    // Drawn before the handle, whose filled circle then covers the line's end.
    painter.drawLine(c, handle);
    painter.setBrush(prHueToColor(wheel.hue));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(handle, radius, radius);
  }
  painter.restore();
}
