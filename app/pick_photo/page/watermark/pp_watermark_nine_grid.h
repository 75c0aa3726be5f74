// The watermark's position picker: an 85 × 85 square of 3 × 3 cells 2 apart, the current cell white at
// 35 %, the others at 8 %, the cell under the mouse with a green border. A click reports the cell.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class APP_EXPORT PpWatermarkNineGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 85;
  static constexpr int kGap = 2;

  explicit PpWatermarkNineGrid(std::function<void(int cell)> onCell, QWidget* parent = nullptr);

  // The shown cell: the stored index kept to 0 … 8.
  void setCurrent(std::int64_t storedIndex);
  int current() const { return _current; }
  QRect cellRect(int cell) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int _cellAt(QPoint point) const;

  std::function<void(int)> _onCell;
  int _current = 4;
  int _hovered = -1;
};
