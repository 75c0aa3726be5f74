// The app-wide window state the title bars show: whether the main window is maximised.
#pragma once

#include <QObject>

#include "app_export.h"

class APP_EXPORT MainController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool isMaximized() const { return _isMaximized; }
  // Notifies only when the value changes.
  void setMaximized(bool maximized);

 Q_SIGNALS:
  void changed();

 private:
  bool _isMaximized = false;
};
