/*
 * Fills two promotion shells with white icons and labels, laid out in the order of the addStep
 * calls. Each label listens to its shell's hoveredChanged signal and rewrites its style sheet with
 * the matching text opacity. The shell base class paints the frame and, for the service promotion,
 * runs the sweep.
 */
#include "page/home/title_bar/title_promos.h"

#include <QHBoxLayout>
#include <QLabel>

#include "page/component/icon_font/icon_font.h"

namespace {
constexpr QRgb kLime = 0xFFC8F31D;
constexpr QRgb kServicePromoGreen = 0xFF00E64B;

QString textStyle(double opacity) {
  return QStringLiteral("color: rgba(255,255,255,%1); font-size: 12pt; font-weight: 600; background: transparent;")
      .arg(opacity);
}

// An icon and a label (or a chevron) that follow the shell's hover.
void addStep(TitlePromoShell& shell, std::optional<IconNames> icon, const QString& text, double restOpacity,
             double hoverOpacity = 1.0) {
  if (icon) {
    auto* glyph = new IconFont(*icon, 12, QStringLiteral("#FFFFFF"), &shell);
    shell.contentLayout()->addWidget(glyph);
  }
  auto* label = new QLabel(text, &shell);
  label->setStyleSheet(textStyle(restOpacity));
  shell.contentLayout()->addWidget(label);
  // The label is the connection's context, so the connection ends with it and the captured pointer
  // is not used afterwards.
  QObject::connect(&shell, &TitlePromoShell::hoveredChanged, label, [label, restOpacity, hoverOpacity](bool hovered) {
    label->setStyleSheet(textStyle(hovered ? hoverOpacity : restOpacity));
  });
}
}  // namespace

TitleAlbumPromo::TitleAlbumPromo(QWidget* parent) : TitlePromoShell(QColor::fromRgba(kLime), false, parent) {
  addStep(*this, IconNames::pintu, QStringLiteral("AI相册排版"), 0.92);
}

TitleServicePromo::TitleServicePromo(QWidget* parent) : TitlePromoShell(QColor::fromRgba(kServicePromoGreen), true, parent) {
  addStep(*this, IconNames::xuanwenjianjia, QStringLiteral("开店"), 0.92);
  // The chevron has no icon and stays fainter than the steps: 0.5 rising to 0.75, against 0.92
  // rising to 1.
  addStep(*this, std::nullopt, QStringLiteral("›"), 0.5, 0.75);
  addStep(*this, IconNames::xuantupian, QStringLiteral("选片"), 0.92);
  addStep(*this, std::nullopt, QStringLiteral("›"), 0.5, 0.75);
  addStep(*this, IconNames::flag_checked, QStringLiteral("交付"), 0.92);
}
