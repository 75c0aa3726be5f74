/*
 * Flattens the dropped items into one list, passing loose files and the files of folders through
 * the same filter.
 */
#include "jigsaw/service/jigsaw_drop_paths.h"

#include <QDir>
#include <QFileInfo>

#include "utils/common_util.h"
#include "utils/import_path_filter.h"

namespace {

void examine(const QString& path, QStringList& kept) {
  if (shouldSkipPathForUserFolderImport(path)) return;
  // Only the name after the last slash is tested, so folder names have no say here.
  if (CommonUtil::isValidJpgFile(path.section(QLatin1Char('/'), -1))) kept.append(path);
}

}  // namespace

std::expected<QStringList, QString> jigsawDroppedPhotoPaths(const std::vector<DropItem>& items) {
  QStringList kept;
  for (const DropItem& item : items) {
    if (!dropItemIsDirectory(item)) {
      examine(item.path, kept);
      continue;
    }
    const QDir folder(item.path);
    // Listing an unreadable folder would give an empty list, the same as a folder without photos.
    if (!folder.isReadable()) return std::unexpected(QStringLiteral("无法读取文件夹 %1").arg(item.path));
    // Hidden and system files are listed too, which leaves the decision about them to examine.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) examine(entry.absoluteFilePath(), kept);
  }
  return kept;
}
