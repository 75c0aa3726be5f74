// The application menu bar. It follows the home frame: while an AppController is registered it adds the
// feature menu (panes by Ctrl+digit, the single-model tools) and the account menu, and offers the invite
// and update items; before sign-in only the application, window and help menus are there. The standard
// application and window commands go to the host over its app-menu channel. It is rebuilt, once per turn
// of the event loop, after every route change, registration change and controller change.
#pragma once

#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>

#include <vector>

#include "app_export.h"
#include "page/home/home_dialog_hooks.h"
#include "page/home/home_tools.h"

class AppController;
class AppRouter;
class AppTelemetry;
class MainWindowControl;
class MethodChannels;
class ServiceRegistry;

struct AppMenuBarDeps {
  ServiceRegistry* registry = nullptr;
  AppRouter* router = nullptr;
  AppTelemetry* telemetry = nullptr;
  const MethodChannels* channels = nullptr;  // none: the host's commands do nothing
  QPointer<MainWindowControl> window;
  HomeDialogHooks dialogs;
  HomeToolHooks tools;
};

class APP_EXPORT AppMenuBar : public QMenuBar {
  Q_OBJECT

 public:
  explicit AppMenuBar(AppMenuBarDeps deps, QWidget* parent = nullptr);

  // Builds the menus now (the signals only schedule it).
  void rebuild();
  // The action with this text anywhere in the bar, or null.
  QAction* findAction(const QString& text) const;

 private:
  void scheduleRebuild();
  void syncControllerListener();
  AppController* appController() const;
  QWidget* context() const;
  void withContext(const std::function<void(QWidget*)>& action) const;
  void invokeNativeMenu(const char* method) const;
  void switchPane(int index) const;

  QMenu* addOwnedMenu(const QString& title);
  void addApplicationMenu(AppController* app);
  void addFeatureMenu();
  void addAccountMenu();
  void addWindowMenu();
  void addHelpMenu();

  AppMenuBarDeps _deps;
  QMetaObject::Connection _controllerListener;
  bool _rebuildScheduled = false;
  std::vector<QPointer<QMenu>> _menus;
};
