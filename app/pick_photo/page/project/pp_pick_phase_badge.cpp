/*
 * Turns a phase number into a label and colours and paints them as a badge. `lookOf` is the one
 * table behind the text, border and fill, so a new phase is added there. The badge reads it once
 * at construction and does not follow later changes of the phase. Painting copies a cached picture
 * of the box and lets the base class write the text over it.
 */
#include "pick_photo/page/project/pp_pick_phase_badge.h"

#include <QPainter>
#include <QPalette>

#include "pick_photo/data/pp_project.h"

namespace {

constexpr int kPhaseBadgeBorder = 1;
constexpr double kPhaseBadgeRadius = 4;

struct PhaseLook {
  const char* label;
  QRgb colour;
  double borderAlpha;
  double fillAlpha;
};

// Colours are opaque ARGB values; the strengths of border and fill are kept apart as fractions.
// The default branch takes any unknown number, so callers need no range check.
PhaseLook lookOf(std::int64_t phase) {
  switch (phase) {
    case pp_pick_phase::kPicking:
      return {"选片中", 0xFFFFB547, 0.55, 0.20};
    case pp_pick_phase::kPicked:
      return {"已选片", 0xFF00E64B, 0.72, 0.28};
    case pp_pick_phase::kDone:
      return {"已完成", 0xFF5EB8FF, 0.60, 0.22};
    default:
      return {"待选片", 0xFFFFFFFF, 0.18, 0.10};
  }
}

QColor withAlpha(QRgb colour, double alpha) {
  QColor result = QColor::fromRgba(colour);
  result.setAlphaF(static_cast<float>(alpha));
  return result;
}

}  // namespace

QString PpPickPhase::label(std::int64_t phase) { return QString::fromUtf8(lookOf(phase).label); }

// Not started is recognised by its white colour, not by its number. Another phase given pure white
// in `lookOf` would be written at half strength too.
QColor PpPickPhase::labelColor(std::int64_t phase) {
  const PhaseLook look = lookOf(phase);
  // Not started is written in the app's secondary text colour, white at half strength.
  return look.colour == 0xFFFFFFFF ? withAlpha(look.colour, 0.5) : QColor::fromRgba(look.colour);
}

QColor PpPickPhase::badgeBorderColor(std::int64_t phase) {
  const PhaseLook look = lookOf(phase);
  return withAlpha(look.colour, look.borderAlpha);
}

QColor PpPickPhase::badgeBackgroundColor(std::int64_t phase) {
  const PhaseLook look = lookOf(phase);
  return withAlpha(look.colour, look.fillAlpha);
}

PpPickPhaseBadge::PpPickPhaseBadge(std::int64_t phase, QWidget* parent)
    : CardTextLabel(PpPickPhase::label(phase), parent),
      _fill(PpPickPhase::badgeBackgroundColor(phase)),
      _border(PpPickPhase::badgeBorderColor(phase)) {
  // The font must be set before the margins are worked out, because `room` is measured with it.
  QFont labelFont = font();
  labelFont.setPointSizeF(10);
  labelFont.setWeight(QFont::DemiBold);
  setFont(labelFont);
  // The border's pixel and the padding inside it (3 above and below, 7 beside), and the width of an "x"
  // more, half on each side: the room a bordered label keeps around its text.
  const int room = fontMetrics().horizontalAdvance(QLatin1Char('x'));
  const int side = kPhaseBadgeBorder + 7;
  const int top = kPhaseBadgeBorder + 3;
  // An "x" 7 wide gives 8 + 3 = 11 on the left and 8 + 7 - 3 = 12 on the right. Subtracting the
  // half keeps the odd pixel that integer division would lose.
  setContentsMargins(side + room / 2, top, side + room - room / 2, top);
  QPalette ink = palette();
  // Set for all three groups so that the text keeps its colour in an inactive window or a disabled
  // card.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    ink.setColor(group, QPalette::WindowText, PpPickPhase::labelColor(phase));
  }
  setPalette(ink);
}

void PpPickPhaseBadge::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) return;
  // The box depends on size and screen scale alone, as the colours never change after
  // construction. A badge of 60 by 22 at scale 1.5 gets an image of 90 by 33, and is redrawn when
  // it moves to a screen of another scale.
  if (_box.size() != pixels || !qFuzzyCompare(_box.devicePixelRatio(), ratio)) {
    _box = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in the widget's own coordinates and the drawing below
    // needs no scaling.
    _box.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels; clearing it keeps the corners outside the rounded box
    // see-through.
    _box.fill(Qt::transparent);
    QPainter drawing(&_box);
    drawing.setRenderHint(QPainter::Antialiasing);
    const double half = kPhaseBadgeBorder / 2.0;  // the pen's pixel just inside the edge
    drawing.setPen(QPen(_border, kPhaseBadgeBorder));
    drawing.setBrush(_fill);
    // A pen paints half its width on each side of the line. For 60 by 22 the line runs from 0.5 to
    // 59.5 and from 0.5 to 21.5, so the border fills whole pixels and is not clipped.
    drawing.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kPhaseBadgeRadius, kPhaseBadgeRadius);
  }
  // The painter is a temporary and ends with this statement, before the base class opens its own
  // on the same widget. The box has to come first or it would cover the text.
  QPainter(this).drawImage(QPointF(0, 0), _box);
  CardTextLabel::paintEvent(event);
}
