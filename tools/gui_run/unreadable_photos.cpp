/*
 * Writes two files with photo names that do not decode: plain text, and a real JPEG cut to its
 * first bytes. The first failure ends the call with the path in the error.
 */
#include "unreadable_photos.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

constexpr qint64 kCutJpegBytes = 100;  // into the quantisation tables, before the frame header

}  // namespace

std::expected<void, QString> writeUnreadablePhotos(const QString& folder) {
  QFile note(QDir(folder).filePath(QStringLiteral("说明.jpg")));
  constexpr char kNote[] = "a note, not a photo";
  // sizeof counts the closing zero, which write() leaves out: the array has 20 bytes, 19 are
  // written.
  if (!note.open(QIODevice::WriteOnly) || note.write(kNote) != qint64(sizeof kNote - 1))
    return std::unexpected(QStringLiteral("cannot write %1").arg(note.fileName()));
  note.close();
  const QString cut = QDir(folder).filePath(QStringLiteral("残缺.jpg"));
  QImage whole(640, 480, QImage::Format_RGB32);
  whole.fill(QColor(120, 180, 120));
  if (!whole.save(cut, "JPEG", 90) || !QFile::resize(cut, kCutJpegBytes))
    return std::unexpected(QStringLiteral("cannot write %1 cut short").arg(cut));
  return {};
}
