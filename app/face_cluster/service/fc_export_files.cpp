#include "face_cluster/service/fc_export_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>

namespace {

// Hidden beside the target, under a name of its own write: two exports of one target never share it.
QString stagingPathFor(const QString& target) {
  const QFileInfo info(target);
  return AppFileSystem::stagingPathFor(info.dir().filePath(u'.' + info.fileName()));
}

// Fills the staging file with `produce`, then renames it over the target; the staging file goes on failure.
AppFsResult<void> placeThroughStaging(const QString& target,
                                      const std::function<AppFsResult<void>(const QString&)>& produce) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QString staging = stagingPathFor(target);
  AppFsResult<void> placed = produce(staging);
  if (placed) {
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(staging).toStdString(), QFile::encodeName(target).toStdString(), code);
    if (code) placed = std::unexpected(AppFsError{QStringLiteral("rename"), target, code});
  }
  if (!placed) (void)fileSystem.removeFile(staging);  // nothing staged when the failure came first
  return placed;
}

}  // namespace

AppFsResult<void> fcPlaceExportBytes(const QString& target, const QByteArray& bytes) {
  return placeThroughStaging(target, [&bytes](const QString& staging) {
    return AppFileSystem::current().writeFileSynced(staging, bytes);
  });
}

AppFsResult<void> fcPlaceExportCopy(const QString& source, const QString& target) {
  return placeThroughStaging(target, [&source](const QString& staging) {
    return AppFileSystem::current().copyFile(source, staging);
  });
}
