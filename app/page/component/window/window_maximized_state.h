// The app-wide maximised flag that the title bars show. The window buttons lie beneath the app's
// controllers, so they see the flag through this base, which the main controller implements.
#pragma once

#include <QObject>

#include "app_export.h"

class APP_EXPORT WindowMaximizedState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~WindowMaximizedState() override;

  virtual bool isMaximized() const = 0;

 Q_SIGNALS:
  void changed();
};
