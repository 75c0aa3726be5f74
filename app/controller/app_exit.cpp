/*
 * Ends the app, or replaces it with a fresh process, by closing the main window and then ending
 * the event loop.
 */
#include "controller/app_exit.h"

#include <QCoreApplication>
#include <QProcess>

#include "page/component/window/main_window_control.h"

AppExit::~AppExit() = default;

AppProcessControl::AppProcessControl(MainWindowControl& window, QString program, QStringList arguments,
                                     LockHandover lock, std::function<void(int)> endEventLoop)
    : _window(window),
      _program(std::move(program)),
      _arguments(std::move(arguments)),
      _lock(std::move(lock)),
      _endEventLoop(endEventLoop ? std::move(endEventLoop) : [](int status) { QCoreApplication::exit(status); }) {}

void AppProcessControl::exitApp() {
  _window.destroy();
  _endEventLoop(0);
}

std::expected<void, QString> AppProcessControl::restartApp() {
  // The new process must find no listening instance, or it would hand over to this one and quit.
  if (_lock.releaseLock) _lock.releaseLock();
  QProcess process;
  process.setProgram(_program);
  process.setArguments(_arguments);
  // Failure leaves the window and event loop untouched and takes the lock back, so this process
  // goes on as the single instance.
  if (!process.startDetached()) {
    if (_lock.retakeLock) _lock.retakeLock();
    return std::unexpected(QStringLiteral("无法重新启动应用：%1").arg(process.errorString()));
  }
  // Runs only once the new process has started.
  exitApp();
  return {};
}
