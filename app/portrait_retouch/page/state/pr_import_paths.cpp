/*
 * Filters the given paths through a set of cleaned paths that grows as paths are kept, so a repeat
 * within the import is dropped too.
 */
#include "portrait_retouch/page/state/pr_import_paths.h"

#include <QDir>
#include <QSet>

QStringList prNewImportPaths(const QStringList& projectPaths, const QStringList& given) {
  QSet<QString> known;
  for (const QString& path : projectPaths) known.insert(QDir::cleanPath(path));
  QStringList kept;
  for (const QString& path : given) {
    const QString normalised = QDir::cleanPath(path);
    if (known.contains(normalised)) continue;
    known.insert(normalised);
    kept << path;
  }
  return kept;
}
