/*
 * Turns an effect name and a page offset into the transform, opacity and cover flags of one page.
 * The two helpers shift a fixed point to the origin, apply the turn or scale there and shift back.
 * A name not matched here gives the default look: untransformed and opaque.
 */
#include "pick_photo/page/slide_show/pp_slide_effects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPerspective = 0.001;

double clamped(double value, double low, double high) { return std::max(low, std::min(high, value)); }

// A turn about the vertical axis through x = `hingeX`, seen with a perspective of 0.001 per unit of depth.
QTransform turnedAboutVertical(double radians, double hingeX, double centreY) {
  // QTransform multiplies row vectors, so the leftmost factor acts first. The third entry makes
  // the divisor vary with x and leaves it 1 at the hinge, so that column keeps its place and
  // height.
  const QTransform turn(std::cos(radians), 0, -kPerspective * std::sin(radians), 0, 1, 0, 0, 0, 1);
  return QTransform::fromTranslate(-hingeX, -centreY) * turn * QTransform::fromTranslate(hingeX, centreY);
}

QTransform scaledAboutCentre(double scale, double turnRadians, QSizeF page) {
  const QPointF centre(page.width() / 2, page.height() / 2);
  QTransform transform = QTransform::fromTranslate(-centre.x(), -centre.y());
  transform *= QTransform().rotateRadians(turnRadians);
  transform *= QTransform::fromScale(scale, scale);
  transform *= QTransform::fromTranslate(centre.x(), centre.y());
  return transform;
}

}  // namespace

PpSlidePageLook ppSlidePageLook(const QString& effect, double p, QSizeF page, double windowWidth) {
  const double a = std::abs(p);
  PpSlidePageLook look;
  if (effect == QStringLiteral("cube")) {
    look.transform = turnedAboutVertical(1.5 * p, page.width() / 2, page.height() / 2);
  } else if (effect == QStringLiteral("fade")) {
    look.blank = a > 1;
    look.opacity = clamped(1 - a, 0, 1);
    // At p = 0.5 the page is half opaque at scale 0.75; from a = 1 on it stays at 0.5.
    look.transform = scaledAboutCentre(clamped((1 - a) * 0.5 + 0.5, 0.5, 1), 0, page);
  } else if (effect == QStringLiteral("slide")) {
    look.transform = QTransform::fromTranslate(p * windowWidth, 0);
  } else if (effect == QStringLiteral("zoom")) {
    look.blank = a > 1;
    const double v = 1 - a;
    look.opacity = clamped(v, 0, 1);
    look.transform = scaledAboutCentre(clamped(v, 0, 1), 0.5 * p, page);
  } else if (effect == QStringLiteral("flip")) {
    look.blank = a > 1;
    look.black = a > 0.5;
    // An incoming page hinges on its left edge, a leaving one on its right; 1.57 is nearly a
    // quarter turn, so it ends almost edge-on.
    look.transform = turnedAboutVertical(1.57 * p, p > 0 ? 0 : page.width(), page.height() / 2);
  }
  return look;
}
