/*
 * Reads the photo's size from its developed JPEG if that exists and looks like one, else from the
 * path given.
 */
#include "portrait_retouch/page/preview/pr_original_size.h"

#include <QFile>

#include "portrait_retouch/data/pr_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"

bool isValidJpegFile(const QString& file) {
  QFile reading(file);
  if (!reading.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = reading.read(3);
  // The casts matter where char is signed: a plain 0xFF byte would compare as -1 and fail.
  return head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
         static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
}

QString prPreviewDimensionSourcePath(const QString& cacheDir, std::optional<std::int64_t> imageId,
                                     const QString& path) {
  // Without an id no developed name can be built.
  if (!imageId || cacheDir.isEmpty() || !prIsCameraRawPath(path)) return path;
  const QString developed = cacheDir + QLatin1Char('/') + prRawPreviewJpegFileName(*imageId);
  return isValidJpegFile(developed) ? developed : path;
}
