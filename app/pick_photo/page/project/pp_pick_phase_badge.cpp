#include "pick_photo/page/project/pp_pick_phase_badge.h"

#include "pick_photo/data/pp_project.h"

namespace {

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

QString cssColour(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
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

PpPickPhaseBadge::PpPickPhaseBadge(std::int64_t phase, QWidget* parent) : QLabel(PpPickPhase::label(phase), parent) {
  QFont labelFont = font();
  labelFont.setPointSizeF(10);
  labelFont.setWeight(QFont::DemiBold);
  setFont(labelFont);
  setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; "
                               "padding: 3px 7px; }")
                    .arg(cssColour(PpPickPhase::labelColor(phase)), cssColour(PpPickPhase::badgeBackgroundColor(phase)),
                         cssColour(PpPickPhase::badgeBorderColor(phase))));
}
