// The bytes an export writes follow the extension of the file the user named: a PNG saved as "x.jpg" is
// re-encoded as JPEG and a JPEG saved as "x.png" as PNG; any other extension keeps the encoded bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

#include "app_export.h"

// `format` names the encoding of `bytes` ("png" or "jpg"). Transparent pixels land on white in a JPEG.
APP_EXPORT std::expected<QByteArray, QString> jigsawBytesForPath(const QByteArray& bytes, const QString& format,
                                                                const QString& path);
