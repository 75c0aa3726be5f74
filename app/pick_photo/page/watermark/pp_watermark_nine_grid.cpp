/*
 * Paints and hit-tests the nine cells through the same cellRect, so what is drawn and what can be
 * clicked agree. A click goes to the callback and does not move the current cell; the owner does
 * that through setCurrent.
 */
#include "pick_photo/page/watermark/pp_watermark_nine_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PpWatermarkNineGrid::PpWatermarkNineGrid(std::function<void(int)> onCell, QWidget* parent)
    : QWidget(parent), _onCell(std::move(onCell)) {
  setFixedSize(kSide, kSide);
  // Without tracking, move events would come only while a button is held, and the hover border
  // would not follow the mouse.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void PpWatermarkNineGrid::setCurrent(std::int64_t storedIndex) {
  _current = static_cast<int>(std::clamp<std::int64_t>(storedIndex, 0, 8));
  update();
}

QRect PpWatermarkNineGrid::cellRect(int cell) const {
  // (85 − 4) / 3 = 27, which fills the square exactly; cell 5 is column 2, row 1, at x 58, y 29.
  const int side = (kSide - 2 * kGap) / 3;
  return {(cell % 3) * (side + kGap), (cell / 3) * (side + kGap), side, side};
}

int PpWatermarkNineGrid::_cellAt(QPoint point) const {
  for (int cell = 0; cell < 9; ++cell)
    if (cellRect(cell).contains(point)) return cell;
  // In a gap or outside; the same value means no hovered cell.
  return -1;
}

void PpWatermarkNineGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int cell = 0; cell < 9; ++cell) {
    // Half a pixel inwards keeps the one-pixel border within the cell.
    const QRectF box = QRectF(cellRect(cell)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(cell == _hovered ? QPen(QColor(0xFF00E64B), 1) : Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, cell == _current ? 89 : 20));
    painter.drawRoundedRect(box, 2, 2);
  }
}

void PpWatermarkNineGrid::mouseMoveEvent(QMouseEvent* event) {
  const int cell = _cellAt(event->position().toPoint());
  if (cell == _hovered) return;
  _hovered = cell;
  update();
}

void PpWatermarkNineGrid::leaveEvent(QEvent*) {
  _hovered = -1;
  update();
}

void PpWatermarkNineGrid::mouseReleaseEvent(QMouseEvent* event) {
  // A release can land outside the widget after a press inside it, hence the check for -1.
  const int cell = _cellAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && cell >= 0 && _onCell) _onCell(cell);
}
