/*
 * Lays out, paints and hit-tests a row of stars and flags. Painting and pointer handling share the
 * rectangles of `starRect` and `flagRect`, and `_hitAt` turns a point into one number that serves
 * both hover and click. The chosen values are fixed at construction: a click only emits a signal,
 * and showing the new choice takes a new widget.
 */
#include "pick_photo/page/marking/pp_star_flag_buttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>

#include "page/component/icon_font/icon_font.h"

namespace {

constexpr QRgb kGold = 0xFFFFD700;
constexpr int kDividerHeight = 16;

QString flagColour(bool lit) { return lit ? QStringLiteral("#FFFFFF") : QStringLiteral("#888888"); }

}  // namespace

void ppPaintStar(QPainter& painter, const QRectF& box, const QColor& colour, bool filled) {
  QPolygonF star;
  const QPointF centre = box.center();
  const double outer = std::min(box.width(), box.height()) / 2;
  const double inner = outer * 0.42;
  for (int point = 0; point < 10; ++point) {
    // The ten corners are 36 degrees apart, starting straight up because y grows downwards. Even
    // ones are tips and odd ones notches: a box of 14 gives radii of 7 and 2.94.
    const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const double radius = point % 2 == 0 ? outer : inner;
    star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
  }
  // Saved so that the caller's pen, brush and render hints survive the call.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (filled) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
  } else {
    painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawPolygon(star);
  painter.restore();
}

PpStarFlagButtons::PpStarFlagButtons(PpStarFlagLook look, int stars, int flag, QWidget* parent)
    : QWidget(parent), _look(std::move(look)), _stars(stars), _flag(flag) {
  // Without tracking, move events come only while a button is held, and hovering would light
  // nothing.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PpStarFlagButtons::sizeHint() const {
  const int flags = static_cast<int>(_look.flags.size());
  const int flagsWidth = flags * _look.flagSize + std::max(flags - 1, 0) * _look.flagSpace;
  // The gap must match the one in `flagRect`, or the flags leave the hinted width. With the
  // default look and two flags the width is 70 + 25 + 34 = 129, and the height is the divider's
  // 16.
  const int between = _look.starCount == 0 ? 0 : _look.divider ? 2 * _look.dividerSpace + 1 : _look.dividerSpace;
  const int height = std::max({_look.starSize, _look.flagSize, _look.divider ? kDividerHeight : 0});
  return {_starsWidth() + (flags > 0 ? between + flagsWidth : 0), height};
}

QRect PpStarFlagButtons::starRect(int n) const {
  // Stars count from 1. With size 16 and space 2 the step is 20, so star 2 starts at 22.
  const int step = _look.starSize + 2 * _look.starSpace;
  return {(n - 1) * step + _look.starSpace, (height() - _look.starSize) / 2, _look.starSize, _look.starSize};
}

QRect PpStarFlagButtons::flagRect(int index) const {
  const int between = _look.starCount == 0 ? 0 : _look.divider ? 2 * _look.dividerSpace + 1 : _look.dividerSpace;
  const int left = _starsWidth() + between + index * (_look.flagSize + _look.flagSpace);
  return {left, (height() - _look.flagSize) / 2, _look.flagSize, _look.flagSize};
}

int PpStarFlagButtons::_hitAt(QPoint point) const {
  // Each star's area grows by its side space, so neighbours meet without a gap: with size 16 and
  // space 2, star 1 takes 0 to 19 and star 2 starts at 20.
  for (int n = 1; n <= _look.starCount; ++n)
    if (starRect(n).adjusted(-_look.starSpace, -2, _look.starSpace, 2).contains(point)) return n;
  // The first flag gives -1, which leaves 0 free to mean nothing was hit.
  for (int index = 0; index < static_cast<int>(_look.flags.size()); ++index)
    if (flagRect(index).adjusted(-2, -2, 2, 2).contains(point)) return -1 - index;
  return 0;
}

void PpStarFlagButtons::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int n = 1; n <= _look.starCount; ++n) {
    const bool reached = _stars >= n;
    QColor outline(255, 255, 255, qRound(255 * (_hovered == n ? 1.0 : _look.outlineOpacity)));
    // The half-pixel inset leaves room for the outline, whose pen is centred on the star's edge.
    ppPaintStar(painter, QRectF(starRect(n)).adjusted(0.5, 0.5, -0.5, -0.5), reached ? QColor::fromRgba(kGold) : outline,
                reached);
  }
  if (_look.flags.empty()) return;
  if (_look.divider && _look.starCount > 0) {
    const int x = _starsWidth() + _look.dividerSpace;
    painter.fillRect(QRect(x, (height() - kDividerHeight) / 2, 1, kDividerHeight), QColor(255, 255, 255, 26));
  }
  for (int index = 0; index < static_cast<int>(_look.flags.size()); ++index) {
    const auto [glyph, value] = _look.flags[static_cast<std::size_t>(index)];
    const bool lit = _flag == value || _hovered == -1 - index;
    const QRect area = flagRect(index);
    painter.drawPixmap(area, IconFont::render(glyph, flagColour(lit), _look.flagSize, devicePixelRatioF()));
  }
}

// Taken here so that the release comes back here and not to the photo under the row.
void PpStarFlagButtons::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PpStarFlagButtons::mouseMoveEvent(QMouseEvent* event) {
  const int hovered = _hitAt(event->position().toPoint());
  // Moving within one area changes nothing, so it costs no repaint.
  if (hovered == _hovered) return;
  _hovered = hovered;
  update();
}

void PpStarFlagButtons::leaveEvent(QEvent*) {
  _hovered = 0;
  update();
}

void PpStarFlagButtons::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int hit = _hitAt(event->position().toPoint());
  if (hit > 0) {
    Q_EMIT starsChosen(_stars == hit ? 0 : hit);
  } else if (hit < 0) {
    // Undoes the coding of `_hitAt`: a hit of -2 is index 1, whose value comes from the look and
    // need not equal its position.
    const int value = _look.flags[static_cast<std::size_t>(-1 - hit)].second;
    Q_EMIT flagChosen(_flag == value ? 0 : value);
  }
}
