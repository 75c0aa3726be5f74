#include "main/app_window_listener.h"

#include <QPointer>

#include <memory>

#include "controller/app_exit.h"
#include "controller/main_controller.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "service/tracking/app_telemetry.h"

AppWindowListener::AppWindowListener(AppWindowListenerDeps deps, QObject* parent) : QObject(parent), _deps(std::move(deps)) {
  MainWindowControl* window = _deps.window;
  connect(window, &MainWindowControl::maximized, this, [this] { onMaximized(); });
  connect(window, &MainWindowControl::unmaximized, this, &AppWindowListener::onUnmaximized);
  connect(window, &MainWindowControl::enteredFullScreen, this, &AppWindowListener::syncMaximized);
  connect(window, &MainWindowControl::leftFullScreen, this, &AppWindowListener::syncMaximized);
  connect(window, &MainWindowControl::focused, this, &AppWindowListener::syncMaximized);
  connect(window, &MainWindowControl::closeRequested, this, [this] { onCloseRequested(); });
  window->setPreventClose(true);
}

AppWindowListener::~AppWindowListener() = default;

QCoro::Task<> AppWindowListener::onMaximized() {
  if (_deps.window->isMaximizable()) {
    if (_deps.mainController != nullptr) _deps.mainController->setMaximized(true);
    co_return;
  }
  // The splash and login frames are fixed: a maximise (the window menu's zoom, say) is undone.
  _deps.window->unmaximize();
  if (!_deps.desktopWindow->matchesLoginSize()) co_await _deps.desktopWindow->applyLogin();
}

void AppWindowListener::onUnmaximized() {
  if (_deps.mainController != nullptr) _deps.mainController->setMaximized(false);
}

void AppWindowListener::syncMaximized() {
  if (_deps.mainController != nullptr) _deps.mainController->setMaximized(_deps.window->isMaximized());
}

QCoro::Task<> AppWindowListener::onCloseRequested() {
  if (!_deps.window->preventClose()) co_return;
  QWidget* home = _deps.homeContext ? _deps.homeContext() : nullptr;
  if (home == nullptr) {
    _deps.exit->exitApp();
    co_return;
  }
  const QPointer<AppWindowListener> self(this);
  const bool confirmed = co_await _deps.confirmExit(home);
  if (!self || !confirmed) co_return;
  // Before the flush, which would otherwise wait behind an import's engine work and database writes.
  if (_deps.announceExit) _deps.announceExit();
  if (_deps.saveWindowFrame) _deps.saveWindowFrame();
  _deps.telemetry->track(QStringLiteral("app_exit"), QStringLiteral("app"));
  co_await _deps.telemetry->flush();
  if (self) _deps.exit->exitApp();
}

QCoro::Task<bool> showExitConfirmDialog(QWidget* context, QStringList runningWork) {
  ConfirmDialogOptions options;
  options.content = runningWork.isEmpty()
                        ? QStringLiteral("期待下次再见~")
                        : runningWork.join(QStringLiteral("、")) + QStringLiteral("正在进行，退出将中止。");
  options.cancelText = QStringLiteral("点错了");
  co_return co_await ViewUtilDialogs::askConfirmation(context, QStringLiteral("确定要退出吗？"), std::move(options));
}
