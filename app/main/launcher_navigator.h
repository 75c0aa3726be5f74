// The start-up's navigator while the shell is being built: it forwards to the launcher's current navigator,
// the shell's once its routes are installed (it shows the sign-in page or the home frame). Should the install
// fail, the splash stays with its ready status.
#pragma once

#include <QDebug>

#include "controller/startup_navigator.h"

class LauncherNavigator final : public StartupNavigator {
 public:
  explicit LauncherNavigator(StartupNavigator*& target) : _target(target) {}
  void showLogin() override {
    if (_target != nullptr) _target->showLogin();
    else qWarning().noquote() << "[STARTUP] no sign-in page is wired in";
  }
  void showHome() override {
    if (_target != nullptr) _target->showHome();
    else qWarning().noquote() << "[STARTUP] no home frame is wired in";
  }

 private:
  StartupNavigator*& _target;
};

