/*
 * Draws a dashed square with a plus that brightens under the pointer, and passes a left-button
 * release inside it to the callback.
 */
#include "page/component/model_download/model_import_box.h"

#include <QMouseEvent>
#include <QPainter>

ModelImportBox::ModelImportBox(std::function<void(QPoint at)> onRelease, QWidget* parent)
    : QWidget(parent), _onRelease(std::move(onRelease)) {
  setObjectName(QStringLiteral("uploadBox"));
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
}

void ModelImportBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, _hovered ? 160 : 80), 1.5, Qt::DashLine));
  // Inset by 1 because the 1.5 wide pen reaches 0.75 beyond its path, which the widget's edge
  // would cut off.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  painter.setPen(QPen(QColor(255, 255, 255, _hovered ? 220 : 150), 2));
  const QPointF centre = QRectF(rect()).center();
  painter.drawLine(centre - QPointF(16, 0), centre + QPointF(16, 0));
  painter.drawLine(centre - QPointF(0, 16), centre + QPointF(0, 16));
}

void ModelImportBox::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void ModelImportBox::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void ModelImportBox::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // rect test lets a user drag off the box to call the press off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onRelease) {
    _onRelease(event->position().toPoint());
  }
}
