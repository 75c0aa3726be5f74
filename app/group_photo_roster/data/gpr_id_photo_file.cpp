#include "group_photo_roster/data/gpr_id_photo_file.h"

#include <QFileInfo>

bool gprIdPhotoFileInsideProject(const QString& storedPath, const QString& projectFolder) {
  if (storedPath.trimmed().isEmpty() || projectFolder.isEmpty()) return false;
  const QString file = QFileInfo(storedPath.trimmed()).canonicalFilePath();
  const QString folder = QFileInfo(projectFolder).canonicalFilePath();
  return !file.isEmpty() && !folder.isEmpty() && file.startsWith(folder + u'/');
}
