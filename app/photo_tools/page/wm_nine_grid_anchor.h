// The watermark tool's position picker: an 85 × 85 square of 3 × 3 cells, 2 pixels apart, numbered row by
// row from the top left; the selected cell is lighter, a hovered one outlined in the accent colour, and a
// tap reports the cell's index.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class APP_EXPORT WmNineGridAnchor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 85;
  static constexpr int kGap = 2;

  WmNineGridAnchor(int selected, std::function<void(int)> onTap, QWidget* parent = nullptr);

  void setSelected(int cell);
  int selected() const { return _selected; }
  // The cell at a point of the widget; -1 in a gap or outside.
  static int cellAt(QPoint point);
  static QRect cellRect(int cell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int _selected;
  int _hovered = -1;
  int _pressed = -1;
  std::function<void(int)> _onTap;
};
