// A square hue wheel that reports drags (press, moves, release) and double taps in its own coordinates;
// a press without movement reports nothing. What it draws comes from its painter function.
#pragma once

#include <QWidget>
#include <functional>

#include "app_export.h"

struct PrHueWheelCallbacks {
  std::function<void(QPointF position, double side)> onPan;
  std::function<void()> onPanEnd;
  std::function<void()> onDoubleTap;
};

class APP_EXPORT PrHueWheel : public QWidget {
  Q_OBJECT

 public:
  using Painter = std::function<void(QPainter&, QSizeF)>;
  PrHueWheel(Painter painter, int maxSide, QWidget* parent = nullptr);
  // None while the panel is disabled: the wheel then ignores the pointer.
  void setCallbacks(PrHueWheelCallbacks callbacks);
  // The wheel square inside the widget: the available width up to the largest side, centred.
  QRectF wheelRect() const;
  // Keeps the widget as high as it is wide.
  void setSquare(bool square) { _square = square; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void pan(QPointF position);

  Painter _painter;
  int _maxSide;
  PrHueWheelCallbacks _callbacks;
  std::optional<QPointF> _pressAt;
  bool _panning = false;
  bool _square = false;
};
