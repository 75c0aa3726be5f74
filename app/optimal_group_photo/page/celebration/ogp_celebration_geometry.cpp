/*
 * Turns progress t and the measured rectangles into positions, sizes and opacities, and keeps no
 * state, so the values for one t never depend on another frame. A typical phase is a window
 * written as (t - start) / length, clamped and then eased, so it rests at its first value before
 * the window and at its last after it. The windows overlap: the thumbnails have faded out by 0.38,
 * the whirl turns from 0.24 to 0.48, and the merged picture settles by 0.88.
 */
#include "optimal_group_photo/page/celebration/ogp_celebration_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optimal_group_photo/preview/ogp_easing_curves.h"

namespace {

constexpr double kToolbarHeight = 47;
constexpr double kPi = std::numbers::pi;

double unit(double v) { return std::clamp(v, 0.0, 1.0); }
double easeOut(double v) { return ogpEaseOut().valueForProgress(unit(v)); }
double easeInOutCubic(double v) { return ogpEaseInOutCubic().valueForProgress(unit(v)); }
double easeOutCubic(double v) { return ogpEaseOutCubic().valueForProgress(unit(v)); }
double easeOutBack(double v) { return ogpEaseOutBack().valueForProgress(unit(v)); }
// The factor is not clamped: a curve value above 1 carries the result past b, which lets an
// overshooting ease show in ogpCelebrationMergedFrame.
double lerp(double a, double b, double f) { return a + (b - a) * f; }

QRectF scaledAbout(const QRectF& r, double factor) {
  const QSizeF size = r.size() * factor;
  return {r.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

QRectF lerpRect(const QRectF& a, const QRectF& b, double f) {
  return {QPointF(lerp(a.left(), b.left(), f), lerp(a.top(), b.top(), f)),
          QSizeF(lerp(a.width(), b.width(), f), lerp(a.height(), b.height(), f))};
}

}  // namespace

QRectF ogpCelebrationTargetRect(const QRectF& previewBox) {
  return {previewBox.left(), previewBox.top() + kToolbarHeight, previewBox.width(),
          std::max(1.0, previewBox.height() - kToolbarHeight)};
}

QRectF ogpCelebrationCaptionRect(const QRectF& target) {
  constexpr double kCaptionGap = 18;
  constexpr double kCaptionHeight = 20;
  return {target.left(), target.top() + kCaptionGap, target.width(), kCaptionHeight};
}

QRectF ogpCelebrationFlyEndSlot(const QRectF& target) {
  // An 800 by 553 target gives a side of 55.3; shorter sides under 360 give 36, over 720 give 72.
  const double side = std::clamp(0.1 * std::min(target.width(), target.height()), 36.0, 72.0);
  return {target.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}

double ogpCelebrationFusionT(double t) { return unit((t - 0.24) / 0.24); }
double ogpCelebrationFillT(double t) { return unit((t - 0.5) / 0.4); }

// Reaches its ceiling of 0.275 at t = 1 / 2.6, about 0.385, and stays there.
double ogpCelebrationDimOpacity(double t) { return 0.55 * 0.5 * easeOut(std::min(1.0, 2.6 * t)); }

double ogpCelebrationCaptionOpacity(double t) {
  if (t <= 0.04 || t >= 0.56) return 0;
  // Half at t = 0.4 and already 0 from 0.5 on.
  return t <= 0.3 ? 1 : unit(1 - (t - 0.3) / 0.2);
}

bool ogpCelebrationFlightShown(double t) { return t < 0.44 && ogpCelebrationFusionT(t) < 0.92; }

std::optional<OgpFlyingThumb> ogpCelebrationFlyingThumb(int index, double t, const QRectF& thumb, const QRectF& slot) {
  // Starts are staggered by 0.022 but the fade is common to all thumbnails: index 3 sets off at
  // 0.086 and arrives at 0.366, when its fade is down to 0.0875.
  const double fade = unit(1 - (t - 0.22) / 0.16);
  const double own = unit((t - 0.02 - 0.022 * index) / 0.28);
  if (thumb.isEmpty() || fade <= 0 || own <= 0) return std::nullopt;
  const double l = easeInOutCubic(own);
  const QPointF p = thumb.center();
  const QPointF c = slot.center();
  // Longer flights arc higher, up to a distance of 680. The sine lifts the path and the l * l term
  // lowers it towards the landing: from 340 away m is 0.5, so at l = 0.5 the thumbnail is 80 - 11
  // = 69 above the straight line.
  const double m = unit(QLineF(p, c).length() / 680);
  OgpFlyingThumb flying;
  flying.centre = QPointF(p.x() + (c.x() - p.x()) * l,
                          p.y() + (c.y() - p.y()) * l - std::sin(kPi * l) * ((1 - m) * 42 + m * 118) +
                              l * l * ((1 - m) * 18 + m * 70));
  const double g = 0.94 + 0.14 * (1 - l);
  const double sizeF = easeOut(l);
  flying.size = QSizeF(lerp(thumb.width(), slot.width() * g, sizeF), lerp(thumb.height(), slot.height() * g, sizeF));
  // Covers the last fifth of the path: the thumbnail is widest and flattest at l = 0.9 and has its
  // plain proportions again at 1.
  const double k = unit((l - 0.8) / 0.2);
  flying.scaleX = 1 + 0.12 * std::sin(kPi * k);
  flying.scaleY = 1 - 0.1 * std::sin(kPi * k);
  const double d = c.x() >= p.x() ? 1 : -1;  // right of it, or straight above or below
  flying.tilt = d * ((1 - l) * 0.09 + k * 0.04);
  flying.opacity = easeOut(own) * fade;
  flying.lift = l;
  return flying;
}

double ogpCelebrationWhirlEnvelope(double x) {
  // Starts at 0.65, peaks at 1 for x = 0.5, and the second factor brings it to 0 between x = 0.65
  // and 1.
  return (0.65 + 0.35 * std::sin(kPi * x)) * (1 - unit((x - 0.65) / 0.35));
}

bool ogpCelebrationWhirlShown(double t) { return t >= 0.22 && t < 0.56; }
double ogpCelebrationWhirlX(double t) { return easeInOutCubic(ogpCelebrationFusionT(t)); }

OgpWhirlTile ogpCelebrationWhirlTile(int index, int count, double x, double slotWidth, QPointF centre) {
  // The ring makes 1.6 turns while its radius shrinks from 1.15 to 0.1725 slot widths, so the
  // tiles spiral inwards.
  const double phi = 3.2 * kPi * x;
  const double radius = 1.15 * slotWidth * (1 - 0.85 * x);
  const double angle = 2 * kPi * index / std::max(count, 1) + phi;
  OgpWhirlTile tile;
  tile.side = (0.9 + 0.15 * std::sin(0.7 * index + phi)) * 0.92 * slotWidth;
  tile.rotation = 0.07 * index + phi;
  tile.centre = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  return tile;
}

bool ogpCelebrationBlastShown(double t) { return t >= 0.46 && t <= 0.6; }

double ogpCelebrationBlastStrength(double t) {
  const double p = unit((t - 0.48) / 0.1);
  // Past p = 0.4 the argument is negative and the clamp in easeOut holds the flash at 0.
  return easeOut(1 - std::abs(p - 0.2) / 0.2);
}

bool ogpCelebrationMergedShown(double t) { return t >= 0.48; }

QRectF ogpCelebrationMergedFrame(const QRectF& target, double t) {
  const QRectF small = scaledAbout(target, 0.12);
  const QRectF large = scaledAbout(target, 1.08);
  // A target 1000 wide gives 120 until t = 0.5, 1080 at 0.72 and 1000 from 0.88. Both branches
  // meet at the large frame, so the picture does not jump at 0.72.
  if (t < 0.72) return lerpRect(small, large, easeOutCubic((t - 0.5) / 0.22));
  return lerpRect(large, target, easeOutBack((t - 0.72) / 0.16));
}

double ogpCelebrationMergedOpacity(double t) { return t < 0.58 ? easeOut((t - 0.48) / 0.1) : 1; }

double ogpCelebrationMergedFill(double t) { return easeOutCubic(ogpCelebrationFillT(t)); }
