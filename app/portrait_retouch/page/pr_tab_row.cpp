#include "portrait_retouch/page/pr_tab_row.h"

#include <QMouseEvent>
#include <QPainter>

PrTabRow::PrTabRow(QStringList titles, std::function<void(int)> onSelect, PrTabStyle style, QWidget* parent)
    : QWidget(parent), _titles(std::move(titles)), _onSelect(std::move(onSelect)), _style(style) {
  setFixedHeight(28);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void PrTabRow::setSelected(int index) {
  if (index == _selected) return;
  _selected = index;
  update();
}

QRect PrTabRow::tabRect(int index) const {
  const int count = static_cast<int>(_titles.size());
  if (count == 0) return {};
  const int left = width() * index / count;
  const int right = width() * (index + 1) / count;
  return {left, 0, right - left, height()};
}

int PrTabRow::tabAt(QPoint position) const {
  for (int i = 0; i < _titles.size(); ++i) {
    if (tabRect(i).contains(position)) return i;
  }
  return -1;
}

void PrTabRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  if (_style == PrTabStyle::Outlined) {
    painter.setRenderHint(QPainter::Antialiasing);
    QColor marked(Qt::white);
    marked.setAlphaF(0.8F);
    for (int i = 0; i < _titles.size(); ++i) {
      const bool selected = i == _selected;
      if (selected) {
        painter.setPen(QPen(marked, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(tabRect(i)).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
      }
      painter.setPen(selected ? marked : QColor(0x99, 0x99, 0x99));
      painter.drawText(tabRect(i), Qt::AlignCenter, _titles[i]);
    }
    return;
  }
  for (int i = 0; i < _titles.size(); ++i) {
    const double alpha = i == _selected ? 0.1 : (i == _hovered ? 0.05 : 0.02);
    QColor fill(Qt::white);
    fill.setAlphaF(static_cast<float>(alpha));
    painter.fillRect(tabRect(i), fill);
    painter.setPen(i == _selected ? QColor(Qt::white) : QColor(0x99, 0x99, 0x99));
    painter.drawText(tabRect(i), Qt::AlignCenter, _titles[i]);
  }
}

void PrTabRow::mousePressEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || index < 0) return;
  if (_onSelect) _onSelect(index);
}

void PrTabRow::mouseMoveEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (index == _hovered) return;
  _hovered = index;
  update();
}

void PrTabRow::leaveEvent(QEvent*) {
  _hovered = -1;
  update();
}
