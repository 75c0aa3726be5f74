// A widget that repaints as the pointer enters and leaves it and hands a left click released over its tap
// area to a callback: the base of the pick page's chips and package tiles.
#pragma once

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <utility>

class PpHoverTapWidget : public QWidget {
 public:
  explicit PpHoverTapWidget(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }
  bool hovered() const { return _hovered; }

 protected:
  // Where a click counts; the whole widget unless told otherwise.
  virtual bool tapsAt(QPointF point) const { return QRectF(rect()).contains(point); }
  void enterEvent(QEnterEvent*) override { _setHovered(true); }
  void leaveEvent(QEvent*) override { _setHovered(false); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && tapsAt(event->position()) && _onTap) _onTap();
  }

 private:
  void _setHovered(bool hovered) {
    _hovered = hovered;
    update();
  }

  std::function<void()> _onTap;
  bool _hovered = false;
};
