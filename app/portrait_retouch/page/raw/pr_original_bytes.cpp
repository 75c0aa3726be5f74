/*
 * Picks the source by the path's type: RAW goes through the shared cache, anything else is read
 * whole from disk, and a failed read becomes an exception.
 */
#include "portrait_retouch/page/raw/pr_original_bytes.h"

#include <stdexcept>

#include "portrait_retouch/page/preview/pr_file_read.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "utils/drop_import_paths.h"

PrOriginalBytes prOriginalBytesFrom(PrCameraRawPreviewCache& cache) {
  // The parameters are taken by value, so the coroutine still has its own path for the message
  // after the wait.
  return [&cache](QString path, std::optional<std::int64_t> imageId, QString cacheDir) -> QCoro::Task<QByteArray> {
    if (isCameraRawPath(path)) {
      co_return co_await cache.decodeCached(path, PrCameraRawPreviewCache::kCachedMaxSide, imageId, cacheDir,
                                            PrCameraRawPreviewCache::kCachedQuality);
    }
    const PrFileRead read = co_await prReadWholeFile(path);
    if (!read.bytes) throw std::runtime_error(("cannot read " + path + ": " + read.error).toStdString());
    co_return *read.bytes;
  };
}
