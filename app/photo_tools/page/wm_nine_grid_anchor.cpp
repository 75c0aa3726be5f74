/*
 * Paints nine cells and turns a left click into a cell index for the callback. cellRect() is the
 * one source of geometry: painting uses it directly and the mouse handlers through cellAt(). A tap
 * does not move the selection; the owner does that with setSelected().
 */
#include "photo_tools/page/wm_nine_grid_anchor.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "page/component/common/app_style.h"

namespace {

// (85 - 4) / 3 is 27, so columns start at 0, 29 and 58.
constexpr int kCell = (WmNineGridAnchor::kSide - 2 * WmNineGridAnchor::kGap) / 3;
constexpr QRgb kCellColour = 0xFF3A3A3C;
constexpr QRgb kSelectedColour = 0xFFD8D8DC;

}  // namespace

WmNineGridAnchor::WmNineGridAnchor(int selected, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _selected(std::clamp(selected, 0, 8)), _onTap(std::move(onTap)) {
  setFixedSize(kSide, kSide);
  // Without tracking, moves arrive only while a button is held and hovering would not show.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void WmNineGridAnchor::setSelected(int cell) {
  _selected = std::clamp(cell, 0, 8);
  update();
}

QRect WmNineGridAnchor::cellRect(int cell) {
  // The last row and column take the pixel the integer division leaves over.
  const int column = cell % 3;
  const int row = cell / 3;
  const int left = column * (kCell + kGap);
  const int top = row * (kCell + kGap);
  return {left, top, column == 2 ? kSide - left : kCell, row == 2 ? kSide - top : kCell};
}

int WmNineGridAnchor::cellAt(QPoint point) {
  for (int cell = 0; cell < 9; ++cell)
    if (cellRect(cell).contains(point)) return cell;
  return -1;
}

void WmNineGridAnchor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int cell = 0; cell < 9; ++cell) {
    const QRect box = cellRect(cell);
    painter.fillRect(box, QColor::fromRgba(cell == _selected ? kSelectedColour : kCellColour));
    if (cell != _hovered) continue;
    painter.setPen(QPen(QColor::fromRgba(app_style::kAccentGreen), 1));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so it is shrunk
    // to stay inside the cell.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  }
}

void WmNineGridAnchor::mouseMoveEvent(QMouseEvent* event) {
  const int cell = cellAt(event->position().toPoint());
  if (cell == _hovered) return;
  _hovered = cell;
  update();
}

void WmNineGridAnchor::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
}

void WmNineGridAnchor::mouseReleaseEvent(QMouseEvent* event) {
  const int cell = cellAt(event->position().toPoint());
  // Press and release must hit the same cell; the test for 0 or more keeps two misses, both -1,
  // from counting as a tap.
  const bool tapped = event->button() == Qt::LeftButton && cell >= 0 && cell == _pressed;
  _pressed = -1;
  if (tapped && _onTap) _onTap(cell);
}

void WmNineGridAnchor::leaveEvent(QEvent*) {
  _hovered = -1;
  update();
}
