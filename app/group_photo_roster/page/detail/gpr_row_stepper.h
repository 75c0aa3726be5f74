// A value between two bounds stepped by one: a minus button, the value's text centred and a plus button;
// a button is disabled while the value sits at its bound.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "app_export.h"

class QLabel;
class QPushButton;

class APP_EXPORT GprRowStepper : public QWidget {
 public:
  using Format = std::function<QString(std::int64_t value)>;

  GprRowStepper(std::int64_t value, std::int64_t minimum, std::int64_t maximum, Format format,
                QWidget* parent = nullptr);

  std::int64_t value() const { return _value; }
  QLabel* text() const { return _text; }
  QPushButton* down() const { return _down; }
  QPushButton* up() const { return _up; }

 private:
  void show(std::int64_t value);

  std::int64_t _value;
  std::int64_t _minimum;
  std::int64_t _maximum;
  Format _format;
  QLabel* _text = nullptr;
  QPushButton* _down = nullptr;
  QPushButton* _up = nullptr;
};
