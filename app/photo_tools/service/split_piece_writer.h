// Writes an image split's pieces: each rectangle of the photo encoded as a JPEG with the photo's EXIF and
// written, in order, as <base>_split_<k>.jpg into a folder, replacing a file of that name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <expected>
#include <vector>

#include "app_export.h"

struct PtSplitPieceJob {
  QImage image;
  QByteArray exif;
  std::vector<QRect> pieces;
  QString folder;
  QString baseName;
};

// "IMG_0001" and 1 give "IMG_0001_split_001.jpg"; 1000 gives "IMG_0001_split_1000.jpg".
APP_EXPORT QString splitPieceFileName(const QString& baseName, int number);
// The file name without its last extension.
APP_EXPORT QString splitBaseName(const QString& sourcePath);
// The number of pieces written, or the first failure's text (the pieces before it stay written).
APP_EXPORT std::expected<int, QString> splitWritePieces(const PtSplitPieceJob& job);
