/*
 * Makes a one-pixel-high widget tinted by style sheet; alpha runs from 0 to 1, 0.1 being a tenth
 * opaque.
 */
#include "optimal_group_photo/tools/ogp_panel_parts.h"

QWidget* ogpPanelDivider(QWidget* parent, double whiteAlpha) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,%1);").arg(whiteAlpha));
  return line;
}
