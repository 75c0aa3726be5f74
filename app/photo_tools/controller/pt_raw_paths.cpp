/*
 * Walks a folder tree for RAW files and derives flat output names that match the paths index by
 * index.
 */
#include "photo_tools/controller/pt_raw_paths.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include "utils/drop_import_paths.h"
#include "utils/import_path_filter.h"
#include "utils/safe_directory_walk.h"

// The folder is taken by value, so the coroutine owns it across its suspensions.
QCoro::Task<QStringList> ptCollectRawPaths(QString folder) {
  QStringList paths;
  if (!QFileInfo(folder).isDir()) co_return paths;
  auto walk = safeDirectoryEntities(folder);
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    const AppDirEntry& entry = *it;
    if (entry.type == AppEntryType::File && !shouldSkipPathForUserFolderImport(entry.path) &&
        isCameraRawPath(entry.path))
      paths.append(entry.path);
  }
  std::sort(paths.begin(), paths.end());
  co_return paths;
}

QStringList ptFlatJpgFileNames(const QStringList& rawPaths) {
  QStringList names;
  QSet<QString> taken;
  for (const QString& path : rawPaths) {
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot is no extension: ".cr2" becomes ".cr2.jpg".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    QString name = base + QStringLiteral(".jpg");
    // "x/a.cr2" and "y/a.cr2" give "a.jpg" and "a_2.jpg"; a later "a_2.cr2" then gives
    // "a_2_2.jpg".
    for (int k = 2; taken.contains(name); ++k) name = QStringLiteral("%1_%2.jpg").arg(base).arg(k);
    taken.insert(name);
    names.append(name);
  }
  return names;
}
