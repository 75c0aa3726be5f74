/*
 * Decides which files of a model folder must be fetched by comparing lengths on disk with one
 * snapshot of the recorded sizes. For each URL the installed copy is tried first, then the
 * downloaded one; a URL that neither satisfies goes into the result with its path in the download
 * folder. File contents are not read, so a damaged file of the right length counts as present.
 */
#include "service/ai_model/model_file_check.h"

#include <QFileInfo>

#include <optional>

#include "service/ai_model/model_metadata_manager.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/join_path.h"

namespace {

// A present file's length, or none.
std::optional<qint64> presentModelFileLength(const QString& path) {
  if (!AppFileSystem::current().isFile(path)) return std::nullopt;
  return QFileInfo(path).size();
}

bool installedCopySatisfies(const QString& path, std::optional<qint64> recordedSize) {
  const std::optional<qint64> length = presentModelFileLength(path);
  if (!length) return false;
  return !recordedSize || *recordedSize <= 0 || *recordedSize == *length;
}

// Without a recorded size nothing tells a complete file from a cut one, so the copy is refused:
// 600 bytes recorded as 1000 is missing, and so is a file with no record.
bool downloadedCopySatisfies(const QString& path, std::optional<qint64> recordedSize) {
  const std::optional<qint64> length = presentModelFileLength(path);
  return length && recordedSize && *recordedSize > 0 && *recordedSize == *length;
}

}  // namespace

QCoro::Task<MissingModelFiles> checkModelFiles(QStringList urls, QString folderName) {
  const QString installedFolder = joinPath(AppPaths::getInstalledModelsDir(), folderName);
  const QString downloadFolder = joinPath(co_await AppPaths::getDownloadedModelsDir(), folderName);
  const ModelMetadata metadata = co_await ModelMetadataManager::instance().load();
  MissingModelFiles missing;
  for (const QString& url : urls) {
    const QString fileName = url.section(u'/', -1);
    // The key, e.g. "apbn/generator.onnx", must equal the one the size was recorded under, or a
    // finished download looks missing.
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
