/*
 * Copies a chosen group photo into a project folder under one fixed base name. The path function
 * derives the target name, and the store function makes the folder, streams the source through a
 * QSaveFile in blocks of up to 1 MiB, and commits. Failures come back as text in the unexpected
 * side.
 */
#include "group_photo_roster/data/gpr_group_photo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr qint64 kChunkBytes = 1 << 20;

QString failure(const QString& what) { return QStringLiteral("合影复制失败: ") + what; }
}  // namespace

QString gprStoredGroupPhotoPath(const QString& projectFolder, const QString& sourcePath) {
  // Only the extension comes from the source: "Trip/IMG.JPG" gives "group_photo.jpg". Sources with
  // different extensions therefore map to different stored names.
  return QDir(projectFolder).filePath(QStringLiteral("group_photo.") + QFileInfo(sourcePath).suffix().toLower());
}

std::expected<QString, QString> gprStoreGroupPhoto(const QString& sourcePath, const QString& projectFolder) {
  if (!QDir().mkpath(projectFolder)) return std::unexpected(failure(projectFolder));
  const QString target = gprStoredGroupPhotoPath(projectFolder, sourcePath);
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) return std::unexpected(failure(source.errorString()));
  // Written to a temporary file beside the target and renamed over it only once complete.
  QSaveFile copy(target);
  if (!copy.open(QIODevice::WriteOnly)) return std::unexpected(failure(copy.errorString()));
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kChunkBytes);
    // An empty read alone is not an error, so the source's error state decides.
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
      copy.cancelWriting();
      return std::unexpected(failure(source.errorString()));
    }
    if (copy.write(chunk) != chunk.size()) {
      copy.cancelWriting();
      return std::unexpected(failure(copy.errorString()));
    }
  }
  // Only the commit puts the new photo under the target name.
  if (!copy.commit()) return std::unexpected(failure(copy.errorString()));
  return target;
}
