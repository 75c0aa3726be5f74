// The curve section of the colour panel: six channel buttons, the square canvas and, for the parametric
// channel, the four zone sliders. Point drags and zone drags build the pending state and commit at the
// release; double taps and right clicks apply at once.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_panel_access.h"
#include "portrait_retouch/page/pr_slider_row.h"
#include "utils/app_clock.h"

class CustomSlider;
class PrCurveCanvas;
class PrCurveChannelRow;

class APP_EXPORT PrCurveEditor : public QWidget {
  Q_OBJECT

 public:
  PrCurveEditor(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~PrCurveEditor() override;

  void refresh();
  int channel() const { return _channel; }
  PrCurveCanvas* canvas() const { return _canvas; }
  PrCurveChannelRow* channelRow() const { return _channelRow; }

 private:
  void selectChannel(int channel);

  PrPanelAccess _access;
  int _channel = 0;
  PrCurveChannelRow* _channelRow = nullptr;
  PrCurveCanvas* _canvas = nullptr;
  QWidget* _captions = nullptr;
  QWidget* _zoneSliders = nullptr;
  std::vector<PrSliderBinding> _sliders;
};

// The row of channel buttons, with a dot under each modified channel.
class APP_EXPORT PrCurveChannelRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kButton = 24;
  static constexpr int kGap = 10;
  PrCurveChannelRow(std::function<void(int)> onSelect, QWidget* parent = nullptr);
  void setLook(int selected, std::vector<bool> modified);
  QRect buttonRect(int channel) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void(int)> _onSelect;
  int _selected = 0;
  std::vector<bool> _modified;
};

// The square canvas and its gestures.
class APP_EXPORT PrCurveCanvas : public QWidget {
  Q_OBJECT

 public:
  PrCurveCanvas(PrPanelAccess access, std::function<int()> channel, QWidget* parent = nullptr);
  std::optional<int> dragPointIndex() const { return _dragPointIndex; }
  std::optional<int> dragZone() const { return _dragZone; }
  std::optional<double> hoverX() const { return _hoverX; }
  std::optional<int> hoverZone() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double side() const { return width(); }
  std::vector<double> points() const;
  void panStart(QPointF position);
  void panUpdate(QPointF position, double dy);
  void panEnd();
  void doubleTap(QPointF position);
  void rightClick(QPointF position);

  PrPanelAccess _access;
  std::function<int()> _channel;
  std::optional<QPointF> _pressAt;
  std::optional<QPointF> _lastDragAt;
  bool _panning = false;
  std::optional<int> _dragPointIndex;
  std::optional<int> _dragZone;
  std::optional<double> _hoverX;
};
