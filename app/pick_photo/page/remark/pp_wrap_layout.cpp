#include "pick_photo/page/remark/pp_wrap_layout.h"

#include <QWidget>

PpWrapLayout::~PpWrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

QLayoutItem* PpWrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? _items[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* PpWrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = _items[static_cast<std::size_t>(index)];
  _items.erase(_items.begin() + index);
  return item;
}

QSize PpWrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  return size;
}

void PpWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _arrange(rect, true);
}

int PpWrapLayout::_arrange(const QRect& rect, bool place) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (QLayoutItem* item : _items) {
    const QSize size = item->sizeHint();
    if (x > rect.x() && x + size.width() > rect.right() + 1) {
      x = rect.x();
      y += lineHeight + _lineGap;
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + _gap;
    lineHeight = std::max(lineHeight, size.height());
  }
  return y + lineHeight - rect.y();
}
