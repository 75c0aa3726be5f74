// The app's one slider: a caption (with an optional help icon) and a value readout that can be clicked and
// typed into, above a thin track with a ring thumb. A quick tap jumps to the tapped value, a second quick
// tap resets to the default, a drag follows the pointer. Without onChanged the slider is disabled; a tap
// then calls onDisabledTap, with which the host can explain why.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/custom_slider_mapping.h"
#include "utils/app_clock.h"

class QLabel;
class QLineEdit;
class CustomSliderTrackArea;

struct CustomSliderConfig {
  QString label;
  QString helpText;  // shown as a help icon after the caption when not empty
  double value = 0;  // the host keeps it within [min, max]
  double min = 0;
  double max = 1;
  bool bidirectional = false;
  std::function<void(double)> onChanged;  // absent: disabled
  std::function<void()> onChangeEnd;      // after a drag, a tap or a typed value
  std::function<void()> onDisabledTap;
  SliderValueFormatter valueFormatter;
  SliderValueParser valueParser;
  QColor thumbFillColor = QColor(0x27, 0x27, 0x29);
  QList<QColor> gradientColors;
  std::optional<double> defaultValue;  // what a double tap resets to; 0 when absent
  bool showValue = true;

  SliderRange range() const { return {min, max, bidirectional}; }
  bool enabled() const { return static_cast<bool>(onChanged); }
};

class APP_EXPORT CustomSlider : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDragThreshold = 6;
  static constexpr qint64 kQuickTapMs = 400;
  static constexpr qint64 kDoubleTapMs = 300;

  explicit CustomSlider(CustomSliderConfig config, std::shared_ptr<AppClock> clock = systemAppClock(),
                        QWidget* parent = nullptr);
  ~CustomSlider() override;

  // A new configuration from the host; the readout follows a changed value unless the user is typing.
  void setConfig(CustomSliderConfig config);
  void setValue(double value);
  // New handlers for a slider that looks the same: the host rebinds them without a new look.
  void setHandlers(std::function<void(double)> onChanged, std::function<void()> onChangeEnd);
  const CustomSliderConfig& config() const { return _config; }

  bool isEditing() const { return _editing; }
  QString displayText() const;
  CustomSliderTrackArea* trackArea() const { return _track; }
  QLabel* readout() const { return _readout; }
  QLineEdit* valueField() const { return _field; }
  // Opens the readout for typing, as a click on it does.
  void startEditingValue();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildHeader(QWidget* header);
  void refreshLook();
  void onPointerDown(QPointF position);
  void onPointerMoved(QPointF position);
  void onPointerUp(QPointF position);
  bool isQuickTap() const;
  void handleTap(QPointF position);
  double valueAt(QPointF position) const;
  bool notifyChanged(double value);
  void notifyChangeEnd();
  void notifyDisabledTap();
  void applyEditedValue();

  CustomSliderConfig _config;
  std::shared_ptr<AppClock> _clock;
  CustomSliderTrackArea* _track = nullptr;
  QLabel* _caption = nullptr;
  QLabel* _readout = nullptr;
  QLineEdit* _field = nullptr;

  int _tapCount = 0;
  std::optional<qint64> _lastTapMs;
  std::optional<qint64> _pointerDownMs;
  std::optional<QPointF> _pointerDownPosition;
  bool _dragging = false;
  bool _editing = false;
};
