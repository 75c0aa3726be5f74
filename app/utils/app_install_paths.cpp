#include "utils/app_install_paths.h"

#include <QCoreApplication>

#include <utility>

#include "utils/app_platform_paths.h"

namespace {

const AppInstallPaths*& activeInstallPaths() {
  static const AppInstallPaths executablePaths;
  static const AppInstallPaths* installed = &executablePaths;
  return installed;
}

}  // namespace

QString AppInstallPaths::resourcesFolder() const {
  return normalizeAppPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vexilo_ai"));
}

const AppInstallPaths& AppInstallPaths::current() { return *activeInstallPaths(); }

ScopedAppInstallPaths::ScopedAppInstallPaths(const AppInstallPaths& paths)
    : _previous(std::exchange(activeInstallPaths(), &paths)) {}

ScopedAppInstallPaths::~ScopedAppInstallPaths() { activeInstallPaths() = _previous; }
