// Data URLs of image bytes for the chat requests. Large images (262,144 bytes or more) are encoded on a
// worker thread so that the interface does not stall; smaller ones inline.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class QThreadPool;

inline constexpr qsizetype kAiImageBackgroundEncodingBytes = 262144;

APP_EXPORT QString dataUrlFromBytes(const QByteArray& bytes, const QString& mediaType);
// Runs on `pool` for large images; the caller's thread gets the result.
APP_EXPORT QCoro::Task<QString> dataUrlFromBytesAsync(QByteArray bytes, QString mediaType, QThreadPool* pool);
