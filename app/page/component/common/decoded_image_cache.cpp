#include "page/component/common/decoded_image_cache.h"

#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>
#include <memory>

#include "page/component/common/fade_in_image_decode.h"

DecodedImageCache::DecodedImageCache(Decode decode, QObject* parent)
    : QObject(parent), _decode(decode ? std::move(decode) : Decode(&DecodedImageCache::decodeOffThread)) {
  _images.setMaxCost(kCapacityKiB);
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
  watcher->setFuture(_decode(path, kDecodeWidth));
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
    while (kept.sizeInBytes() / 1024 >= kCapacityKiB) kept = kept.scaledToWidth(std::max(1, kept.width() / 2));
    const qint64 kib = std::max<qint64>(1, kept.sizeInBytes() / 1024);
    _images.insert(path, std::make_unique<QImage>(std::move(kept)).release(), kib);  // QCache takes ownership
  }
  Q_EMIT imageReady(path);
}
