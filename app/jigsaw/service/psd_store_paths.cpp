#include "jigsaw/service/psd_store_paths.h"

#include <QDir>
#include <QFileInfo>

bool psdStoreHolds(const QString& folderCanonical, const QString& path) {
  if (folderCanonical.isEmpty() || path.isEmpty() || QDir::isRelativePath(path)) return false;
  const QFileInfo info(path);
  QString canonical;
  if (info.exists() || info.isSymLink()) {
    canonical = info.canonicalFilePath();  // empty for a dangling link
  } else {
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!parent.isEmpty()) canonical = parent + QLatin1Char('/') + info.fileName();
  }
  return !canonical.isEmpty() && QFileInfo(canonical).absolutePath() == folderCanonical;
}
