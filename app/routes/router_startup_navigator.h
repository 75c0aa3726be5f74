// The end of the start-up sequence expressed as router moves: "login" or "app".
#pragma once

#include "app_export.h"
#include "controller/startup_navigator.h"

class AppRouter;

class APP_EXPORT RouterStartupNavigator : public StartupNavigator {
 public:
  explicit RouterStartupNavigator(AppRouter& router) : _router(router) {}
  void showLogin() override;
  void showHome() override;

 private:
  AppRouter& _router;
};
