// The model operations of AppPaths.
#include <QFileInfo>

#include "service/ai_model/model_metadata_manager.h"
#include "utils/app_file_system.h"
#include "utils/app_install_paths.h"
#include "utils/app_paths.h"
#include "utils/join_path.h"

namespace {

// A present file's length, or none.
std::optional<qint64> fileLength(const QString& path) {
  if (!AppFileSystem::current().isFile(path)) return std::nullopt;
  return QFileInfo(path).size();
}

bool installedCopySatisfies(const QString& path, std::optional<qint64> recordedSize) {
  const std::optional<qint64> length = fileLength(path);
  if (!length) return false;
  return !recordedSize || *recordedSize <= 0 || *recordedSize == *length;
}

bool downloadedCopySatisfies(const QString& path, std::optional<qint64> recordedSize) {
  const std::optional<qint64> length = fileLength(path);
  return length && recordedSize && *recordedSize > 0 && *recordedSize == *length;
}

}  // namespace

QString AppPaths::getInstalledModelsDir() { return joinPath(AppInstallPaths::current().resourcesFolder(), QStringLiteral("models")); }

QCoro::Task<QString> AppPaths::getDownloadedModelsDir() { co_return joinPath(co_await getAppDataDir(), QStringLiteral("model")); }

QString AppPaths::getVxaiBinPath() { return joinPath(AppInstallPaths::current().resourcesFolder(), QStringLiteral("vxai.bin")); }

QCoro::Task<QString> AppPaths::resolveModelFile(QString relativePath) {
  const QString installed = joinPath(getInstalledModelsDir(), relativePath);
  if (AppFileSystem::current().isFile(installed)) co_return installed;
  co_return joinPath(co_await getDownloadedModelsDir(), relativePath);
}

QCoro::Task<MissingModelFiles> AppPaths::checkModelFiles(QStringList urls, QString folderName) {
  const QString installedFolder = joinPath(getInstalledModelsDir(), folderName);
  const QString downloadFolder = joinPath(co_await getDownloadedModelsDir(), folderName);
  const ModelMetadata metadata = co_await ModelMetadataManager::instance().load();
  MissingModelFiles missing;
  for (const QString& url : urls) {
    const QString fileName = url.section(u'/', -1);
    const auto recorded = metadata.fileSizes.constFind(folderName + u'/' + fileName);
    const std::optional<qint64> recordedSize =
        recorded == metadata.fileSizes.constEnd() ? std::nullopt : std::optional<qint64>(*recorded);
    if (installedCopySatisfies(joinPath(installedFolder, fileName), recordedSize)) continue;
    const QString downloaded = joinPath(downloadFolder, fileName);
    if (downloadedCopySatisfies(downloaded, recordedSize)) continue;
    missing.insert(url, downloaded);
  }
  co_return missing;
}
