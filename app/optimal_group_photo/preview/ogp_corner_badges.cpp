/*
 * Paints small badges on dark rounded plates: a row of stars for a rating, or a single glyph. The
 * star badge's size function serves both the painter and the widget's size hint, so the plate and
 * the space asked for agree.
 */
#include "optimal_group_photo/preview/ogp_corner_badges.h"

#include <cmath>

namespace {

constexpr double kStarPadding = 3;
constexpr double kStarSpacing = 1;
constexpr QRgb kStarColour = 0xFFFFD54F;

}  // namespace

QSizeF ogpStarCornerBadgeSize(int rating, double iconSize) {
  // Without this check a rating of 0 would still give a plate 5 wide, from 6 of padding less one
  // gap.
  if (rating < 1) return {0, 0};
  // Three stars of size 10 need 6 + 30 + 2 = 38 by 16.
  return {2 * kStarPadding + rating * iconSize + (rating - 1) * kStarSpacing, 2 * kStarPadding + iconSize};
}

void ogpPaintStarCornerBadge(QPainter& painter, QPointF topLeft, int rating, double iconSize) {
  if (rating < 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.62)));
  painter.drawRoundedRect(QRectF(topLeft, ogpStarCornerBadgeSize(rating, iconSize)), 3, 3);
  for (int i = 0; i < rating; ++i) {
    // With size 10 the third star starts at 3 + 2 * 11 = 25 and ends at 35, leaving the right
    // padding of 3.
    const QPointF corner = topLeft + QPointF(kStarPadding + i * (iconSize + kStarSpacing), kStarPadding);
    paintOgpGlyph(painter, OgpGlyph::star, QRectF(corner, QSizeF(iconSize, iconSize)), QColor::fromRgba(kStarColour));
  }
  painter.restore();
}

void ogpPaintFaceCornerBadge(QPainter& painter, QPointF topLeft, OgpGlyph glyph) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.55)));
  const QRectF box(topLeft, QSizeF(kOgpFaceCornerBadgeSide, kOgpFaceCornerBadgeSide));
  painter.drawRoundedRect(box, 3, 3);
  constexpr double kGlyph = 12;
  // Half the glyph's side is taken off the box's centre, so the glyph stays centred whatever the
  // badge side.
  paintOgpGlyph(painter, glyph, QRectF(box.center() - QPointF(kGlyph / 2, kGlyph / 2), QSizeF(kGlyph, kGlyph)), Qt::white);
  painter.restore();
}

OgpStarCornerBadge::OgpStarCornerBadge(int rating, double iconSize, QWidget* parent)
    : QWidget(parent), _rating(rating), _iconSize(iconSize) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OgpStarCornerBadge::setRating(int rating) {
  _rating = rating;
  // The size hint depends on the rating, so a layout has to be told as well as the paint.
  updateGeometry();
  update();
}

QSize OgpStarCornerBadge::sizeHint() const {
  const QSizeF size = ogpStarCornerBadgeSize(_rating, _iconSize);
  // Rounded up so a fractional icon size does not cut off the plate's edge.
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void OgpStarCornerBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ogpPaintStarCornerBadge(painter, {0, 0}, _rating, _iconSize);
}
