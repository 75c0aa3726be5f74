/*
 * Resolves a path and compares its parent with the template folder; one function follows a final
 * link and the other keeps it.
 */
#include "jigsaw/service/psd_store_paths.h"

#include <QDir>
#include <QFileInfo>

#include "utils/resolved_path.h"

bool psdStoreHolds(const QString& folderCanonical, const QString& path) {
  if (folderCanonical.isEmpty() || path.isEmpty() || QDir::isRelativePath(path)) return false;
  const QString resolved = resolvedPath(path);  // empty for a dangling link
  // Only a direct child matches: a file in a subfolder has another parent path and is refused.
  return !resolved.isEmpty() && QFileInfo(resolved).absolutePath() == folderCanonical;
}

QString psdStoreEntryToDelete(const QString& folderCanonical, const QString& path) {
  if (folderCanonical.isEmpty() || path.isEmpty() || QDir::isRelativePath(path)) return {};
  const QString entry = resolvedEntryPath(path);
  // The resolved entry is returned so that the caller deletes the same path that was checked.
  return !entry.isEmpty() && QFileInfo(entry).absolutePath() == folderCanonical ? entry : QString();
}
