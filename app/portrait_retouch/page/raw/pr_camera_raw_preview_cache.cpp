/*
 * Serves a RAW preview from a fill already running, else from disk, else from the engine.
 * decodeCached joins or starts one Fill per image id; _fill runs _loadOrDevelop, takes the entry
 * out of _inFlight and completes the Fill its callers wait on. _running holds the started tasks,
 * and _alive tells a fill that resumes late whether the cache still exists.
 */
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"

#include <exception>
#include <vector>

#include "utils/app_file_system.h"
#include "utils/shared_completion.h"

struct PrCameraRawPreviewCache::Fill {
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  QByteArray bytes;
};

QString prRawPreviewJpegFileName(std::int64_t imageId) {
  return QString::number(imageId) + QStringLiteral("_raw_preview.jpg");
}

std::optional<QByteArray> readPrRawPreviewJpegFromDiskSync(std::int64_t imageId, const QString& cacheDir) {
  if (cacheDir.isEmpty()) return std::nullopt;
  AppFileSystem& files = AppFileSystem::current();
  const QString file = cacheDir + QLatin1Char('/') + prRawPreviewJpegFileName(imageId);
  if (!files.exists(file)) return std::nullopt;
  AppFsResult<QByteArray> read = files.readFile(file);
  if (!read || read->isEmpty()) return std::nullopt;
  return std::move(*read);
}

PrCameraRawPreviewCache::PrCameraRawPreviewCache(PrRawDevelop develop) : _develop(std::move(develop)) {}

PrCameraRawPreviewCache::~PrCameraRawPreviewCache() { *_alive = false; }

QCoro::Task<QByteArray> PrCameraRawPreviewCache::decodeCached(QString path, std::uint32_t maxSide,
                                                              std::optional<std::int64_t> imageId, QString cacheDir,
                                                              std::uint8_t quality) {
  if (!imageId || cacheDir.isEmpty()) co_return co_await _develop(path, maxSide, quality);
  std::shared_ptr<Fill> fill;
  // The id alone is the key: a caller that joins a running fill gets its bytes, even when it
  // passed another path or folder.
  if (const auto found = _inFlight.find(*imageId); found != _inFlight.end()) {
    fill = found->second;
  } else {
    fill = std::make_shared<Fill>();
    // Entered before _fill runs, because a preview found on disk can finish it within the call;
    // entered later, the ended fill would stay in the map.
    _inFlight.emplace(*imageId, fill);
    std::erase_if(_running, [](const QCoro::Task<>& task) { return task.isReady(); });
    _running.push_back(_fill(fill, path, *imageId, cacheDir));
  }
  co_await SharedCompletion::wait(fill->done);
  QByteArray bytes = fill->bytes;
  co_return bytes;
}

QCoro::Task<> PrCameraRawPreviewCache::_fill(std::shared_ptr<Fill> fill, QString path, std::int64_t imageId,
                                             QString cacheDir) {
  const std::shared_ptr<bool> alive = _alive;
  std::exception_ptr failure;
  try {
    fill->bytes = co_await _loadOrDevelop(path, imageId, cacheDir);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // Removed before completing, so that a caller woken here and asking again starts a new fill
  // instead of joining this ended one. After a failure that is what allows a retry.
  if (*alive) _inFlight.erase(imageId);
  fill->done->complete(failure);
}

QCoro::Task<QByteArray> PrCameraRawPreviewCache::_loadOrDevelop(QString path, std::int64_t imageId, QString cacheDir) {
  AppFileSystem& files = AppFileSystem::current();
  // A photo that is gone goes straight to the engine, so a preview kept from before is not served
  // for it.
  if (!files.exists(path)) co_return co_await _develop(path, kCachedMaxSide, kCachedQuality);
  // The cache only saves time: without its folder or file the photo is developed as if nothing was kept.
  static_cast<void>(files.createDirectories(cacheDir));
  if (std::optional<QByteArray> cached = readPrRawPreviewJpegFromDiskSync(imageId, cacheDir)) co_return std::move(*cached);
  QByteArray developed = co_await _develop(path, kCachedMaxSide, kCachedQuality);
  static_cast<void>(files.replaceFile(cacheDir + QLatin1Char('/') + prRawPreviewJpegFileName(imageId), developed));
  co_return developed;
}
