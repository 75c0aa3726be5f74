#include "utils/app_install_paths.h"

#include <QCoreApplication>

#include <utility>

#include "utils/app_platform_paths.h"

namespace {

const AppInstallPaths*& installedPaths() {
  static const AppInstallPaths executablePaths;
  static const AppInstallPaths* installed = &executablePaths;
  return installed;
}

}  // namespace

QString AppInstallPaths::resourcesFolder() const {
  return normalizeAppPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vexilo_ai"));
}

const AppInstallPaths& AppInstallPaths::current() { return *installedPaths(); }

ScopedAppInstallPaths::ScopedAppInstallPaths(const AppInstallPaths& paths)
    : _previous(std::exchange(installedPaths(), &paths)) {}

ScopedAppInstallPaths::~ScopedAppInstallPaths() { installedPaths() = _previous; }
