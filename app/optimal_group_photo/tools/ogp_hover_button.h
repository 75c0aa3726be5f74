// A button of the retouch tools that knows whether the pointer is over it and repaints when that changes:
// the shared base of the strip's buttons, the preset cells, the brush button and the shape toggles.
#pragma once

#include <QAbstractButton>

#include "app_export.h"

class APP_EXPORT OgpHoverButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit OgpHoverButton(QWidget* parent = nullptr);
  bool hovered() const { return _hovered; }

 Q_SIGNALS:
  void hoverChanged(bool hovered);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool _hovered = false;
};
