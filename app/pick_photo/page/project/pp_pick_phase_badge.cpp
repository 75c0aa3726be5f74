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
  QFont labelFont = font();
  labelFont.setPointSizeF(10);
  labelFont.setWeight(QFont::DemiBold);
  setFont(labelFont);
  // The border's pixel and the padding inside it: 3 above and below, 7 left and right.
  setContentsMargins(kPhaseBadgeBorder + 7, kPhaseBadgeBorder + 3, kPhaseBadgeBorder + 7, kPhaseBadgeBorder + 3);
  QPalette ink = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    ink.setColor(group, QPalette::WindowText, PpPickPhase::labelColor(phase));
  }
  setPalette(ink);
}

void PpPickPhaseBadge::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill reaches under the border, as a styled box's background does.
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(QRectF(rect()), kPhaseBadgeRadius, kPhaseBadgeRadius);
    const double half = kPhaseBadgeBorder / 2.0;  // the pen's pixel just inside the edge
    painter.setPen(QPen(_border, kPhaseBadgeBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kPhaseBadgeRadius - half,
                            kPhaseBadgeRadius - half);
  }
  CardTextLabel::paintEvent(event);
}
