// The 20-high strip of a slider: a thin track (filled from the left, from the centre, or a gradient) and a
// ring-shaped thumb. It reports pointer input; the slider decides what it means.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "app_export.h"
#include "page/component/common/custom_slider_mapping.h"

struct SliderTrackLook {
  SliderRange range;
  double value = 0;
  bool enabled = true;
  QList<QColor> gradientColors;  // a gradient track with two or more
  QColor thumbFill = QColor(0x27, 0x27, 0x29);
};

class APP_EXPORT CustomSliderTrackArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 20;
  static constexpr int kThumbSize = 12;
  // Narrower areas show no track and take no input.
  static constexpr int kMinWidth = 20;

  explicit CustomSliderTrackArea(QWidget* parent = nullptr);

  void setLook(SliderTrackLook look);
  const SliderTrackLook& look() const { return _look; }
  bool isUsable() const { return width() >= kMinWidth; }
  bool isHovered() const { return _hovered; }
  bool isPressed() const { return _pressed; }
  // The thumb's left edge for the current value.
  double thumbLeft() const;

  QSize sizeHint() const override { return {200, kHeight}; }
  QSize minimumSizeHint() const override { return {0, kHeight}; }

 Q_SIGNALS:
  void pointerDown(QPointF position);
  void pointerMoved(QPointF position);
  void pointerUp(QPointF position);
  void hoverChanged(bool hovered);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void paintTrack(QPainter& painter) const;
  void paintThumb(QPainter& painter) const;

  SliderTrackLook _look;
  bool _hovered = false;
  bool _pressed = false;
};
