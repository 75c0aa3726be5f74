// The inpaint editor's drawing surface: the current photo at the view's scale and offset, its repaired
// preview over it, the pending mask in translucent red and the brush ring, all hidden while the original is
// compared; the left button paints, the right erases, the middle button or Ctrl with the left pans, the wheel
// and pinches (the platform's, the trackpad's and a touch screen's) zoom about the pointer or the fingers. The system pointer is hidden over it. While a repair runs it takes no
// strokes and shows "正在修复，请稍候..." in its lower left corner.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "inpaint/page/ip_canvas_view.h"
#include "inpaint/page/ip_mask_layer.h"
#include "utils/preview_zoom_pointer.h"

class IpProjectDetailState;
class QGestureEvent;
class QNativeGestureEvent;

class APP_EXPORT IpMaskCanvas final : public QWidget {
 public:
  static constexpr double kWheelPixelsPerNotch = 100;  // a wheel notch (120 angle units) scrolls this far

  explicit IpMaskCanvas(IpProjectDetailState& state, QWidget* parent = nullptr);

  const IpCanvasView& view() const { return _view; }
  // After the scale or the offset changed.
  std::function<void()> viewChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool busy() const;
  std::optional<IpCanvasPhoto> photo() const;
  void layoutView();
  void reportView(double scaleBefore);
  void startStroke(QPointF at, bool erase);
  bool handleCompareKey(QKeyEvent& event, bool press);
  const QImage& photoImage();
  void paintBusyNote(QPainter& painter);
  bool nativeGesture(QNativeGestureEvent& gesture);
  bool touchGesture(QGestureEvent& gestures);
  void pinchBy(QPointF anchor, std::optional<double> factor);

  IpProjectDetailState& _state;
  IpCanvasView _view;
  IpMaskLayer _mask;
  std::optional<QPointF> _cursor;
  std::optional<QPointF> _lastPanPosition;
  bool _panning = false;
  PreviewPanZoomScaleTracker _pinchTracker;
  PreviewPanZoomScaleTracker _touchPinchTracker;  // a touch pinch's total scale since it began
  QString _photoPath;
  QImage _photo;
};
