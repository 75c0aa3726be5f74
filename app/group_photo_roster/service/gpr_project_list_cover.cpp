/*
 * Finds or makes the cover of a project from its photo. The photo's signature goes into the
 * cover's file name, so a matching file is returned at once; otherwise the thumbnail call supplies
 * the bytes, they are written, and covers under other signatures are deleted. A std::exception on
 * the way ends in a log line and no cover.
 */
#include "group_photo_roster/service/gpr_project_list_cover.h"

#include <QFileInfo>

#include <exception>

#include "utils/app_file_system.h"
#include "utils/join_path.h"

namespace {

constexpr QLatin1String kCoverPrefix("list_cover_");
constexpr QLatin1String kCoverSuffix(".jpg");

}  // namespace

std::optional<QString> gprListCoverSourceSignature(const QString& sourcePath) {
  const QFileInfo info(sourcePath);
  if (!info.isFile()) return std::nullopt;
  return QString::number(info.lastModified().toMSecsSinceEpoch()) + u'_' + QString::number(info.size());
}

void gprPruneStaleListCovers(const QString& folder, const QString& keepName) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const AppFsResult<std::vector<AppDirEntry>> entries = fileSystem.listDirectory(folder);
  if (!entries) return;
  for (const AppDirEntry& entry : *entries) {
    // keepName is a bare file name, so the entry's path is cut to its name first; compared as a
    // path, the cover to keep would be deleted too.
    const QString name = QFileInfo(entry.path).fileName();
    if (entry.type != AppEntryType::File || name == keepName) continue;
    // A cover that cannot be deleted now goes with a later one.
    if (name.startsWith(kCoverPrefix) && name.endsWith(kCoverSuffix)) (void)fileSystem.removeFile(entry.path);
  }
}

QCoro::Task<std::optional<QString>> resolveGprProjectListCover(QString sourcePath, QString projectFolder,
                                                              GprListCoverCalls calls) {
  if (sourcePath.isEmpty() || projectFolder.isEmpty()) co_return std::nullopt;
  // Taken before the thumbnail is made: if the photo changes in between, the next call computes
  // another signature and makes a new cover.
  const std::optional<QString> signature = gprListCoverSourceSignature(sourcePath);
  if (!signature) co_return std::nullopt;
  const QString name = QString(kCoverPrefix) + *signature + kCoverSuffix;
  const QString coverPath = joinPath(projectFolder, name);
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.entryType(coverPath, true) == AppEntryType::File) co_return coverPath;
  try {
    auto making = calls.centerCropThumbnail(sourcePath);
    const QByteArray bytes = co_await making;
    if (bytes.isEmpty()) co_return std::nullopt;
    // Written beside and renamed into place: an interrupted write must not leave a broken file under the
    // current signature, which every later load would take for the cover.
    valueOrThrow(fileSystem.replaceFile(coverPath, bytes));
  } catch (const std::exception& error) {
    calls.debugLog(QStringLiteral("GPR 列表封面生成失败: ") + QString::fromUtf8(error.what()));
    co_return std::nullopt;
  }
  // Pruned only after the new cover is in place, so a failed attempt leaves the older files
  // untouched.
  gprPruneStaleListCovers(projectFolder, name);
  co_return coverPath;
}
