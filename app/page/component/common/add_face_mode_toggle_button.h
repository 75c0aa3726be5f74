// The button that switches the add-face mode on ("手动框脸") and off ("取消框选"). The host flips the mode
// when it is pressed.
#pragma once

#include <QAbstractButton>

#include "app_export.h"

class APP_EXPORT AddFaceModeToggleButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit AddFaceModeToggleButton(QWidget* parent = nullptr);

  void setActive(bool active);
  bool isActive() const { return _active; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _active = false;
};
