// Where the start-up goes when it is done: the sign-in page, or the home frame for a stored account.
#pragma once

#include "app_export.h"

class APP_EXPORT StartupNavigator {
 public:
  virtual ~StartupNavigator();
  virtual void showLogin() = 0;
  virtual void showHome() = 0;
};
