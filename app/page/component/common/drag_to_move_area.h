// Lets a press-and-drag anywhere on a widget (not taken by a child such as a button) move the frameless
// window it lies in, through the window system's own move.
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

#include "app_export.h"

class QWidget;

class APP_EXPORT MyDragToMoveArea : public QObject {
  Q_OBJECT

 public:
  // Watches `area` for the life of `area`.
  static void install(QWidget* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit MyDragToMoveArea(QWidget* area);

  std::optional<QPointF> _pressedAt;
};
