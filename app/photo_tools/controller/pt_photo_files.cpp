/*
 * Tests the whole path against the folder-import skip rule and the last segment against the name
 * check, and applies the same test to picked files, dropped files and the entries of dropped
 * folders.
 */
#include "photo_tools/controller/pt_photo_files.h"

#include <QDir>
#include <QFileInfo>

#include "utils/common_util.h"
#include "utils/import_path_filter.h"

bool ptIsAcceptedPhoto(const QString& path) {
  return !shouldSkipPathForUserFolderImport(path) && CommonUtil::isValidJpgFile(ptFileName(path));
}

// Without a "/" lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString ptFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

FilePickerTypeGroup ptJpgPngGroup() {
  return {QStringLiteral("图片"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}

QStringList ptPhotosOfDrop(const std::vector<DropItem>& items) {
  QStringList taken;
  for (const DropItem& item : items) {
    if (!dropItemIsDirectory(item)) {
      if (ptIsAcceptedPhoto(item.path)) taken.append(item.path);
      continue;
    }
    // Only the folder's own entries, not those of its subfolders; links are followed.
    const QFileInfoList entries = QDir(item.path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries)
      if (ptIsAcceptedPhoto(entry.filePath())) taken.append(entry.filePath());
  }
  return taken;
}
