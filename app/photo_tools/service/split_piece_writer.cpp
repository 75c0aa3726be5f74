/*
 * Cuts an image into rectangles and saves each as a numbered JPEG, one after the other, stopping
 * at the first encoding or saving error.
 */
#include "photo_tools/service/split_piece_writer.h"

#include <QDir>
#include <QFileInfo>

#include "photo_tools/service/split_image_codec.h"
#include "utils/app_file_system.h"

QString splitPieceFileName(const QString& baseName, int number) {
  return baseName + QStringLiteral("_split_") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) +
         QStringLiteral(".jpg");
}

QString splitBaseName(const QString& sourcePath) {
  const QString name = QFileInfo(sourcePath).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot at the start is not taken as an extension: ".photo" stays whole, while "a.b.jpg" gives
  // "a.b".
  return dot > 0 ? name.left(dot) : name;
}

std::expected<int, QString> splitWritePieces(const PtSplitPieceJob& job) {
  const QDir folder(job.folder);
  int written = 0;
  for (const QRect& rect : job.pieces) {
    const std::expected<QByteArray, QString> jpeg = splitEncodeJpeg(job.image.copy(rect), job.exif);
    if (!jpeg) return std::unexpected(jpeg.error());
    // Numbers start at 1 and follow the order of the rectangles.
    const QString path = folder.filePath(splitPieceFileName(job.baseName, written + 1));
    if (const AppFsResult<void> saved = AppFileSystem::current().replaceFile(path, *jpeg); !saved)
      return std::unexpected(saved.error().message());
    ++written;
  }
  return written;
}
