// Reading a JPEG's marker segments before its first scan, to drop the APP segments that keep a damaged
// file from decoding (EXIF and XMP in APP1, ICC profiles in APP2).
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "app_export.h"

// The index of the 0xFF of the first SOS marker; none when the segments before it are malformed.
APP_EXPORT std::optional<qsizetype> splitJpegFirstSosIndex(const QByteArray& bytes);
// The file without the segments of `code` before the first scan; none when it is not a JPEG or its
// segments are malformed.
APP_EXPORT std::optional<QByteArray> splitJpegStripAppSegmentsBeforeSos(const QByteArray& bytes, uint8_t code);
// The TIFF bytes of the first APP1 EXIF segment ("Exif\0\0" then TIFF) before the first scan; none without one.
APP_EXPORT std::optional<QByteArray> splitJpegExifPayload(const QByteArray& bytes);
// Without APP1, then also without APP2 when that succeeds too.
APP_EXPORT std::optional<QByteArray> splitJpegBytesWithoutExifLikeSegments(const QByteArray& bytes);
