#include "page/component/common/decoded_image_cache.h"

#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>
#include <memory>

#include "page/component/common/fade_in_image_decode.h"

DecodedImageCache::DecodedImageCache(Decode decode, DecodedImageCacheLimits limits, QObject* parent)
    : QObject(parent),
      _decode(decode ? std::move(decode) : Decode(&DecodedImageCache::decodeOffThread)),
      _limits{.decodeWidth = std::max(1, limits.decodeWidth), .capacityKiB = std::max<qint64>(1, limits.capacityKiB)} {
  _images.setMaxCost(_limits.capacityKiB);
}

DecodedImageCache::~DecodedImageCache() = default;

QFuture<QImage> DecodedImageCache::decodeOffThread(const QString& path, int decodeWidth) {
  return decodeFadeInImageOffThread(FadeInImageSource{.filePath = path, .cacheWidth = decodeWidth});
}

std::optional<QImage> DecodedImageCache::image(const QString& path) {
  if (const QImage* cached = _images.object(path)) return *cached;
  if (_failed.contains(path) || _pending.contains(path)) return std::nullopt;
  _pending.insert(path);
  // The watcher is a child: when the cache goes first, the answer is dropped with it.
  auto* watcher = new QFutureWatcher<QImage>(this);
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, path] {
    const QFuture<QImage> future = watcher->future();
    _store(path, future.resultCount() > 0 ? future.result() : QImage());
    watcher->deleteLater();
  });
  watcher->setFuture(_decode(path, _limits.decodeWidth));
  return std::nullopt;
}

std::optional<ImageDecodeFailure> DecodedImageCache::failure(const QString& path) const {
  const auto found = _failed.constFind(path);
  if (found == _failed.cend()) return std::nullopt;
  return *found;
}

void DecodedImageCache::_store(const QString& path, const QImage& image) {
  _pending.remove(path);
  if (image.isNull()) {
    // Asked once per failed file: a photo that is there but cannot be read is not a deleted one.
    _failed.insert(path, QFileInfo::exists(path) ? ImageDecodeFailure::Unreadable : ImageDecodeFailure::Missing);
  } else {
    // A photo larger than the whole cache is kept smaller rather than decoded again on every paint.
    QImage kept = image;
    while (kept.sizeInBytes() / 1024 >= _limits.capacityKiB && (kept.width() > 1 || kept.height() > 1)) {
      kept = kept.scaled(std::max(1, kept.width() / 2), std::max(1, kept.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    }
    const qint64 kib = std::max<qint64>(1, kept.sizeInBytes() / 1024);
    _images.insert(path, std::make_unique<QImage>(std::move(kept)).release(), kib);  // QCache takes ownership
  }
  Q_EMIT imageReady(path);
}
