/*
 * Hands out decoded images at once or starts their decode, and drops the least recently used ones
 * when a bound is reached. Each request becomes a key of path, decode size and cut size, and at
 * any time a key is ready, pending or failed. The ready images sit in a list ordered by use, with
 * a hash of iterators into it for lookup, so both must change together. A finished decode comes
 * back through a future watcher to _store, which files the result and then emits imageReady.
 */
#include "page/component/common/decoded_image_cache.h"

#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>
#include <iterator>

#include "page/component/common/fade_in_image_decode.h"
#include "page/component/common/image_fit.h"

// Every limit is raised to at least 1, so a zero or negative setting still leaves a cache that can
// hold an image.
DecodedImageCache::DecodedImageCache(Decode decode, DecodedImageCacheLimits limits, QObject* parent)
    : QObject(parent),
      _decode(decode ? std::move(decode) : Decode(&DecodedImageCache::decodeOffThread)),
      _limits{.decodeWidth = std::max(1, limits.decodeWidth),
              .capacityKiB = std::max<qint64>(1, limits.capacityKiB),
              .maxEntries = std::max(1, limits.maxEntries)} {}

DecodedImageCache::~DecodedImageCache() = default;

QFuture<QImage> DecodedImageCache::decodeOffThread(const QString& path, QSize decodeSize) {
  auto side = [](int length) { return length > 0 ? std::optional<int>(length) : std::nullopt; };
  return decodeFadeInImageOffThread(
      FadeInImageSource{.filePath = path, .cacheWidth = side(decodeSize.width()), .cacheHeight = side(decodeSize.height())});
}

std::optional<QImage> DecodedImageCache::image(const QString& path) { return image(path, _defaultKey(path).size); }

std::optional<QImage> DecodedImageCache::image(const QString& path, QSize decodeSize) {
  return _image(Key{path, decodeSize, QSize()});
}

std::optional<QImage> DecodedImageCache::coverImage(const QString& path, QSize decodeSize, QSize pixels) {
  return _image(Key{path, decodeSize, pixels});
}

std::optional<QImage> DecodedImageCache::_image(const Key& key) {
  if (const auto found = _images.constFind(key); found != _images.cend()) {
    // Splicing moves the list node without copying it and leaves iterators valid, so the one
    // stored in _images needs no update.
    _entries.splice(_entries.begin(), _entries, *found);  // now the most recently used
    return (*found)->image;
  }
  // A failed key is not tried again until it is evicted, and a pending one gets no second decode
  // however often a view paints.
  if (_failed.contains(key) || _pending.contains(key)) return std::nullopt;
  const quint64 ticket = _nextTicket++;
  _pending.insert(key, ticket);
  // The watcher is a child: when the cache goes first, the answer is dropped with it.
  auto* watcher = new QFutureWatcher<QImage>(this);
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key, ticket] {
    watcher->deleteLater();
    // Evict a key and ask again, and two decodes run for it, say tickets 1 and 2. Pending then
    // holds 2, so answer 1 is dropped and answer 2 kept. With no new ask, value() gives 0, which
    // matches no ticket because they start at 1.
    if (_pending.value(key) != ticket) return;  // evicted while it decoded: the file may have changed
    const QFuture<QImage> future = watcher->future();
    // A future that ended without a result, such as a cancelled one, is stored as a failure.
    _store(key, future.resultCount() > 0 ? future.result() : QImage());
  });
  // Set after the connection, so the end of a decode that is already finished is not missed.
  watcher->setFuture(_make(key));
  return std::nullopt;
}

QFuture<QImage> DecodedImageCache::_make(const Key& key) {
  QFuture<QImage> decoded = _decode(key.path, key.size);
  if (key.cover.isEmpty()) return decoded;
  // Cut where the decode ends, in its job: no second job waits in the pool's queue behind other decodes.
  return decoded.then([pixels = key.cover](QFuture<QImage> done) {
    return done.resultCount() > 0 ? imageCutToCover(done.result(), pixels) : QImage();
  });
}

void DecodedImageCache::evict(const QString& path, QSize decodeSize) { _evict(Key{path, decodeSize, QSize()}); }

void DecodedImageCache::_evict(const Key& key) {
  if (const auto found = _images.constFind(key); found != _images.cend()) _drop(*found);
  _pending.remove(key);
  _failed.remove(key);
}

// The keys are copied out first because _evict removes from the very containers they come from.
void DecodedImageCache::evictFile(const QString& path) {
  QList<Key> keys;
  for (const Entry& entry : _entries) keys.append(entry.key);
  keys.append(_pending.keys());
  keys.append(_failed.keys());
  for (const Key& key : keys)
    if (key.path == path) _evict(key);
}

std::optional<ImageDecodeFailure> DecodedImageCache::failure(const QString& path) const {
  return _failure(_defaultKey(path));
}

std::optional<ImageDecodeFailure> DecodedImageCache::failure(const QString& path, QSize decodeSize) const {
  return _failure(Key{path, decodeSize, QSize()});
}

std::optional<ImageDecodeFailure> DecodedImageCache::coverFailure(const QString& path, QSize decodeSize,
                                                                  QSize pixels) const {
  return _failure(Key{path, decodeSize, pixels});
}

std::optional<ImageDecodeFailure> DecodedImageCache::_failure(const Key& key) const {
  const auto found = _failed.constFind(key);
  if (found == _failed.cend()) return std::nullopt;
  return *found;
}

// The key leaves pending and its result is filed before the signal, so a view that asks again from
// its slot gets the image or the failure, not another wait.
void DecodedImageCache::_store(const Key& key, const QImage& image) {
  _pending.remove(key);
  const QString& path = key.path;
  if (image.isNull()) {
    // Asked once per failed file: a photo that is there but cannot be read is not a deleted one.
    _failed.insert(key, QFileInfo::exists(path) ? ImageDecodeFailure::Unreadable : ImageDecodeFailure::Missing);
  } else {
    _keep(key, image);
  }
  Q_EMIT imageReady(path);
}

void DecodedImageCache::_keep(const Key& key, QImage image) {
  // A photo larger than the whole cache is kept smaller rather than decoded again on every paint.
  while (image.sizeInBytes() / 1024 >= _limits.capacityKiB && (image.width() > 1 || image.height() > 1)) {
    // Halving both sides quarters the bytes: 4000 x 3000 at 4 bytes a pixel is 46875 KiB, and
    // under a capacity of 20000 one pass brings it to 2000 x 1500, or 11718 KiB. The lower bound
    // of 1 keeps a very narrow image from shrinking to nothing.
    image = image.scaled(std::max(1, image.width() / 2), std::max(1, image.height() / 2), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  }
  // An older image under the same key goes first; otherwise its list entry would stay counted with
  // no hash entry leading to it.
  if (const auto found = _images.constFind(key); found != _images.cend()) _drop(*found);
  const qint64 kib = std::max<qint64>(1, image.sizeInBytes() / 1024);
  // Drops from the least recently used end until the new image fits both bounds. The count test
  // uses >= to leave room for the entry about to be added.
  while (!_entries.empty() &&
         (_usedKiB + kib > _limits.capacityKiB || static_cast<int>(_entries.size()) >= _limits.maxEntries))
    _drop(std::prev(_entries.end()));
  _entries.push_front(Entry{key, std::move(image), kib});
  _images.insert(key, _entries.begin());
  _usedKiB += kib;
}

// The one place where an entry leaves, so list, hash and total stay in step. The list node is
// erased last because the lines before it read its key and size.
void DecodedImageCache::_drop(Entries::iterator entry) {
  _usedKiB -= entry->kib;
  _images.remove(entry->key);
  _entries.erase(entry);
}
