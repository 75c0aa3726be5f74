// The strip of three 45 px buttons at the page's right edge that chooses the panel: colour, portrait, crop.
// It has no state of its own and no disabled state.
#pragma once

#include <QWidget>
#include <functional>

#include "app_export.h"

class APP_EXPORT PrAdjustSideToolbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kButton = 45;
  PrAdjustSideToolbar(int selectedIndex, std::function<void(int)> onSelect, std::function<void()> onCrop,
                      QWidget* parent = nullptr);
  void setSelectedIndex(int index);
  QRect buttonRect(int index) const { return {0, index * kButton, kButton, kButton}; }
  // A button is lit when selected or under the pointer.
  bool isLit(int index) const { return index == _selected || index == _hovered; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int buttonAt(QPoint position) const;

  int _selected;
  int _hovered = -1;
  std::function<void(int)> _onSelect;
  std::function<void()> _onCrop;
};
