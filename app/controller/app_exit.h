// The two ways the app ends itself. Both close the main window and end the event loop with status 0; a
// restart first starts the executable again, detached, with the same arguments.
#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

#include "app_export.h"

class MainWindowControl;

class APP_EXPORT AppExit {
 public:
  virtual ~AppExit();
  virtual void exitApp() = 0;
  // On success the app is ending; an error (the new process could not start) leaves the app running.
  virtual std::expected<void, QString> restartApp() = 0;
};

class APP_EXPORT AppProcessControl final : public AppExit {
 public:
  // Around the restart: `releaseLock` lets the new process take the single-instance lock; `retakeLock`
  // takes it back when the new process could not start.
  struct LockHandover {
    std::function<void()> releaseLock;
    std::function<void()> retakeLock;
  };

  // `endEventLoop` ends the application's event loop with a status (QCoreApplication::exit by default).
  AppProcessControl(MainWindowControl& window, QString program, QStringList arguments, LockHandover lock = {},
                    std::function<void(int)> endEventLoop = {});

  void exitApp() override;
  std::expected<void, QString> restartApp() override;

 private:
  MainWindowControl& _window;
  QString _program;
  QStringList _arguments;
  LockHandover _lock;
  std::function<void(int)> _endEventLoop;
};
