// Whole-file reads and picture decodes off the UI thread, for the preview's cached files.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"

struct PrFileRead {
  std::optional<QByteArray> bytes;  // none on failure
  QString error;
};

APP_EXPORT QCoro::Task<PrFileRead> prReadWholeFile(QString path);
// RGBA 8888; a null image when the bytes are no picture.
APP_EXPORT QCoro::Task<QImage> prDecodePicture(QByteArray bytes);
