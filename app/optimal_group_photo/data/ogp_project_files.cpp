/*
 * Builds and checks the paths of files that belong to a project folder. A relative path first
 * passes a check on its text alone, then is resolved on disk, where an empty answer means that it
 * leads outside the folder.
 */
#include "optimal_group_photo/data/ogp_project_files.h"

#include <QDir>

#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/resolved_path.h"

QString ogpAiInpaintPatchRelPath(std::int64_t editId, const QString& extension) {
  // Drops one leading dot, so ".PNG" and "png" name the same file: edit 7 gives
  // "ai_inpaint_7.png".
  const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
  return QStringLiteral("%1/patches/ai_inpaint_%2.%3").arg(QLatin1String(kOgpPreviewFolder)).arg(editId).arg(bare.toLower());
}

std::optional<QString> ogpSafeRelativePath(const QString& relativePath) {
  if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) || relativePath.startsWith(u'~')) return std::nullopt;
  // Folding comes before the test for "..": "a/../b" becomes "b" and passes, while "a/../../b"
  // becomes "../b" and is refused.
  const QString clean = QDir::cleanPath(relativePath);
  if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || clean == QLatin1String(".")) {
    return std::nullopt;
  }
  return clean;
}

std::optional<QString> ogpProjectFilePath(const QString& projectFolder, const QString& relativePath) {
  const std::optional<QString> safe = ogpSafeRelativePath(relativePath);
  if (!safe || projectFolder.isEmpty()) return std::nullopt;
  // Joined as written: cleaning first would fold "link/.." before the link is followed.
  const QString inside = resolvedEntryInside(projectFolder + u'/' + relativePath, projectFolder);
  if (inside.isEmpty()) return std::nullopt;
  return inside;
}

QString ogpProjectCacheFileToDelete(const QString& projectFolder, const QString& path) {
  if (projectFolder.isEmpty() || path.isEmpty()) return {};
  const QString inside =
      resolvedEntryInside(path, AppPaths::projectSubdir(projectFolder, app_project_subdirs::kCache));
  return AppFileSystem::current().exists(inside) ? inside : QString();
}
