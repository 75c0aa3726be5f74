// One pixel ruler of the image split canvas: along the photo's top edge (horizontal) or its left edge
// (vertical), labelled in image pixels for the range of the photo under it. It lets the pointer through and
// repaints only when what it shows changes.
#pragma once

#include <QColor>
#include <QWidget>

#include "app_export.h"

inline constexpr QRgb kSplitRulerBackground = 0xFF1E1E20;

class APP_EXPORT PtSplitRuler : public QWidget {
  Q_OBJECT

 public:
  PtSplitRuler(Qt::Orientation axis, QWidget* parent = nullptr);

  // `total` image pixels along the axis, of which start..end lie under the ruler.
  void showRange(int total, int start, int end);
  int total() const { return _total; }
  int start() const { return _start; }
  int end() const { return _end; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation _axis;
  QColor _colour;
  int _total = 0;
  int _start = 0;
  int _end = 0;
};

// The corner square where the two rulers meet.
class APP_EXPORT PtSplitRulerCorner : public QWidget {
  Q_OBJECT

 public:
  explicit PtSplitRulerCorner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
