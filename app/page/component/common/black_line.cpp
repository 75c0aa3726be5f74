/*
 * Builds a plain black widget held at one pixel across its orientation and free to stretch along
 * it.
 */
#include "page/component/common/black_line.h"

QWidget* blackLine(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: black;"));
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}
