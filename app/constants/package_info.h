// The app's version name and integer build number, fixed at build time.
#pragma once

#include <QString>

#include "app_export.h"

struct PackageInfo {
  QString versionName;
  int buildNumber = 0;
};

APP_EXPORT PackageInfo packageInfo();
