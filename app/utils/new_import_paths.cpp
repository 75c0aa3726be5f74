/*
 * Keeps one set of normalised paths, filled with the imported ones and extended by each accepted
 * path, so repeats within the offer drop out as well.
 */
#include "utils/new_import_paths.h"

#include <QSet>

#include "utils/app_platform_paths.h"

QStringList newImportPaths(const QStringList& importedPaths, const QStringList& paths) {
  QSet<QString> known;
  for (const QString& path : importedPaths) known.insert(normalizeAppPath(path));
  QStringList fresh;
  for (const QString& path : paths) {
    const QString normalised = normalizeAppPath(path);
    if (known.contains(normalised)) continue;
    known.insert(normalised);
    fresh << path;
  }
  return fresh;
}
