// The image split's codec: a photo decoded upright (EXIF orientation applied) with its EXIF kept without
// the orientation entry, and each piece written as a baseline 4:4:4 JPEG at quality 95 with that EXIF.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <optional>

#include "app_export.h"

struct PtSplitRaster {
  QImage image;                 // upright
  QByteArray exifWithoutOrientation;  // TIFF bytes for an APP1 after "Exif\0\0"; empty: none
};

inline constexpr int kSplitJpegQuality = 95;

// By the file's extension, then for a JPEG without its APP1/APP2 segments and as read, then by content;
// none when nothing decodes.
APP_EXPORT std::optional<PtSplitRaster> splitDecodeRaster(const QByteArray& bytes, const QString& path);
APP_EXPORT bool splitIsJpegPath(const QString& path);
// JFIF 1.1 (density 1 × 1, no unit), then the EXIF when there is any, then the baseline 4:4:4 image.
APP_EXPORT std::expected<QByteArray, QString> splitEncodeJpeg(const QImage& piece, const QByteArray& exif);
