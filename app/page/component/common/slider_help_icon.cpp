/*
 * Paints a fixed 14 × 14 ring with a question mark and leaves showing the help text to Qt's own
 * tooltip handling, with a display time of 20 seconds.
 */
#include "page/component/common/slider_help_icon.h"

#include <QPainter>

SliderHelpIcon::SliderHelpIcon(const QString& helpText, QWidget* parent) : QWidget(parent) {
  setFixedSize(14, 14);
  setToolTip(helpText);
  setToolTipDuration(20000);
}

void SliderHelpIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.45f), 1));
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.04f));
  // The half-pixel inset keeps the 1 px outline whole: 0.5 + 13 + 0.5 = 14.
  painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  painter.setPen(QColor::fromRgbF(1, 1, 1, 0.45f));
  painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}
