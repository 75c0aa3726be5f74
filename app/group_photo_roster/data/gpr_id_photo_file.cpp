#include "group_photo_roster/data/gpr_id_photo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool gprIsRosterImagePath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png";
}

bool gprIdPhotoFileInsideProject(const QString& storedPath, const QString& projectFolder) {
  if (storedPath.trimmed().isEmpty() || projectFolder.isEmpty()) return false;
  const QString file = QFileInfo(storedPath.trimmed()).canonicalFilePath();
  const QString folder = QFileInfo(projectFolder).canonicalFilePath();
  return !file.isEmpty() && !folder.isEmpty() && file.startsWith(folder + u'/');
}

std::expected<QString, QString> gprCopyIdPhoto(const QString& sourcePath, const QString& folder, std::int64_t micros,
                                               int index) {
  const QString suffix = QFileInfo(sourcePath).suffix().toLower();
  const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
  QString target;
  do {
    target = QDir(folder).filePath(QStringLiteral("%1_%2%3").arg(micros++).arg(index).arg(extension));
  } while (QFileInfo::exists(target));
  QFile source(sourcePath);
  if (!source.copy(target)) {
    return std::unexpected(QStringLiteral("复制人物照失败：%1（%2）").arg(sourcePath, source.errorString()));
  }
  return target;
}
