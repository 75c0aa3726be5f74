// The root view's handling of window events: it keeps the maximised flag the title bars show, undoes a
// maximise request in the fixed splash and login frames, and asks before the app quits from the home
// frame (the splash and the sign-in page quit at once).
#pragma once

#include <QObject>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class AppExit;
class AppTelemetry;
class DesktopWindow;
class MainController;
class MainWindowControl;

struct AppWindowListenerDeps {
  MainWindowControl* window = nullptr;
  DesktopWindow* desktopWindow = nullptr;
  MainController* mainController = nullptr;  // may be null: the flag is then not kept
  AppTelemetry* telemetry = nullptr;
  AppExit* exit = nullptr;
  // The home frame while it exists, else nullptr.
  std::function<QWidget*()> homeContext;
  // Asks "确定要退出吗？" on the home frame; true when confirmed.
  std::function<QCoro::Task<bool>(QWidget* context)> confirmExit;
  // Once confirmed, before telemetry is flushed: tells running work to stop (may be empty).
  std::function<void()> announceExit;
  // Keeps the window's place and size for the next start, just before a confirmed exit; none: not kept.
  std::function<void()> saveWindowFrame;
};

class APP_EXPORT AppWindowListener : public QObject {
  Q_OBJECT

 public:
  // Subscribes to the window's events and turns the close guard on.
  explicit AppWindowListener(AppWindowListenerDeps deps, QObject* parent = nullptr);
  ~AppWindowListener() override;

  QCoro::Task<> onMaximized();
  void onUnmaximized();
  void syncMaximized();
  QCoro::Task<> onCloseRequested();

 private:
  AppWindowListenerDeps _deps;
};

// The standard confirmation: "确定要退出吗？", "期待下次再见~", "点错了" and "确定". While work runs that the quit
// stops, its text names that work instead ("最佳合照的照片导入正在进行，退出将中止。").
APP_EXPORT QCoro::Task<bool> showExitConfirmDialog(QWidget* context, QStringList runningWork = {});
