// The model operations of AppPaths.
#include "utils/app_file_system.h"
#include "utils/app_install_paths.h"
#include "utils/app_paths.h"
#include "utils/join_path.h"

QString AppPaths::getInstalledModelsDir() { return joinPath(AppInstallPaths::current().resourcesFolder(), QStringLiteral("models")); }

QCoro::Task<QString> AppPaths::getDownloadedModelsDir() { co_return joinPath(co_await getAppDataDir(), QStringLiteral("model")); }

QString AppPaths::getVxaiBinPath() { return joinPath(AppInstallPaths::current().resourcesFolder(), QStringLiteral("vxai.bin")); }

QCoro::Task<QString> AppPaths::resolveModelFile(QString relativePath) {
  const QString installed = joinPath(getInstalledModelsDir(), relativePath);
  if (AppFileSystem::current().isFile(installed)) co_return installed;
  co_return joinPath(co_await getDownloadedModelsDir(), relativePath);
}
