// A pill bar of equal segments, one of them current: pressing another reports its index. Disabled, it
// shows the current segment and reacts to nothing.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"

class QPushButton;

class APP_EXPORT OgpSegmentedSwitch : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;

  OgpSegmentedSwitch(QStringList labels, QWidget* parent = nullptr);

  void setState(int current, bool enabled, std::function<void(int)> onPick);
  int current() const { return _current; }
  const std::vector<QPushButton*>& segments() const { return _segments; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _restyle();

  int _current = 0;
  std::function<void(int)> _onPick;
  std::vector<QPushButton*> _segments;
};
