// The bytes an export writes follow the extension of the file the user named: a PNG saved as "x.jpg" is
// re-encoded as JPEG and a JPEG saved as "x.png" as PNG; any other extension keeps the encoded bytes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>

#include "app_export.h"

// `format` names the encoding of `bytes` ("png" or "jpg"). Transparent pixels land on white in a JPEG.
APP_EXPORT std::expected<QByteArray, QString> jigsawBytesForPath(const QByteArray& bytes, const QString& format,
                                                                const QString& path);

// The rendered picture as PNG. An opaque picture is written as RGB: a quarter less data to filter and deflate,
// the slowest step of a large export, with the same pixels; a picture with any transparency keeps its alpha.
// Empty bytes when the picture cannot be encoded.
APP_EXPORT QByteArray encodeJigsawPng(QImage image);
