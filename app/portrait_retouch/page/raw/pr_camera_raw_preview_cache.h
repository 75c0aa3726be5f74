// Developed previews of camera RAW photos, one per photo in the project's cache folder, made by the engine
// once and shared by every caller: concurrent requests for one photo wait for the same development. The
// file is written beside its place and renamed, so an interrupted write never leaves a truncated JPEG that
// a later read would take for the preview.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"

// The engine's development of a RAW file into a JPEG; throws with the engine's error.
using PrRawDevelop = std::function<QCoro::Task<QByteArray>(QString path, std::uint32_t maxSide, std::uint8_t quality)>;

APP_EXPORT QString prRawPreviewJpegFileName(std::int64_t imageId);
// The cached preview's bytes when the file holds any; none without a folder or on a read error.
APP_EXPORT std::optional<QByteArray> readPrRawPreviewJpegFromDiskSync(std::int64_t imageId, const QString& cacheDir);

class APP_EXPORT PrCameraRawPreviewCache {
 public:
  // Every cached preview has this size and quality, whatever the caller asked: it serves all display uses.
  static constexpr std::uint32_t kCachedMaxSide = 2048;
  static constexpr std::uint8_t kCachedQuality = 92;

  explicit PrCameraRawPreviewCache(PrRawDevelop develop);
  ~PrCameraRawPreviewCache();
  PrCameraRawPreviewCache(const PrCameraRawPreviewCache&) = delete;
  PrCameraRawPreviewCache& operator=(const PrCameraRawPreviewCache&) = delete;

  // Without an id or a folder the photo is developed at the caller's size and quality and nothing is kept.
  QCoro::Task<QByteArray> decodeCached(QString path, std::uint32_t maxSide, std::optional<std::int64_t> imageId,
                                       QString cacheDir, std::uint8_t quality);
  int developmentsInFlight() const { return static_cast<int>(_inFlight.size()); }

 private:
  struct Fill;
  QCoro::Task<> _fill(std::shared_ptr<Fill> fill, QString path, std::int64_t imageId, QString cacheDir);
  QCoro::Task<QByteArray> _loadOrDevelop(QString path, std::int64_t imageId, QString cacheDir);

  PrRawDevelop _develop;
  std::map<std::int64_t, std::shared_ptr<Fill>> _inFlight;
  std::vector<QCoro::Task<>> _running;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
