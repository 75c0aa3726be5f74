/*
 * Answers a cell's request at once from memory and decodes misses in the background. A miss in
 * picture() marks the key as loading, starts a decode and returns the photo's last shown picture;
 * the result passes through _finishDecode into _store, and ready tells listeners to ask again. The
 * workers run free functions on their own data, so the maps and lists are not touched from them.
 * Each decode carries the generation it started in, which is how results from before a drop are
 * recognised.
 */
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "utils/drop_import_paths.h"

namespace {

QImage readAtWidth(QImageReader& reader, int width) {
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Smaller pictures are not enlarged. 6000 × 4000 becomes 300 × 200, while 4000 × 10 would get
  // height 0 without the lower bound of 1.
  if (size.isValid() && size.width() > width)
    reader.setScaledSize(QSize(width, std::max(1, size.height() * width / size.width())));
  return reader.read();
}

QImage decodeAtWidth(const QString& path, int width) {
  QImageReader reader(path);
  return readAtWidth(reader, width);
}

QImage decodeBytesAtWidth(QByteArray bytes, int width) {
  // The buffer reads the by-value parameter in place, which outlives both the buffer and the
  // reader.
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  return readAtWidth(reader, width);
}

}  // namespace

// The version goes into the key but not the path, so raising it forces a fresh decode of the same
// file. The disk is checked on each call, so the key changes from "orig_7_2" to "thumb_7_full_2"
// once that thumbnail exists.
PrThumbnailSource prThumbnailSource(const QString& thumbDir, const PrImage& photo, int version) {
  const QString id = QString::number(photo.id);
  const QString v = QString::number(version);
  for (const char* kind : {"full", "realtime"}) {
    const QString file = thumbDir + u'/' + id + QStringLiteral("_thumb_") + QLatin1String(kind) + QStringLiteral(".jpg");
    if (QFileInfo::exists(file))
      return {file, QStringLiteral("thumb_") + id + u'_' + QLatin1String(kind) + u'_' + v};
  }
  if (isCameraRawPath(photo.path)) return {photo.path, QStringLiteral("emb_") + id + u'_' + v, true};
  return {photo.path, QStringLiteral("orig_") + id + u'_' + v};
}

PrThumbnailCache::PrThumbnailCache(std::size_t capacity, PrEmbeddedJpegExtract extract, QObject* parent)
    : QObject(parent), _capacity(capacity), _extract(std::move(extract)) {}

PrThumbnailCache::~PrThumbnailCache() = default;

std::optional<QImage> PrThumbnailCache::picture(std::int64_t imageId, const PrThumbnailSource& source) {
  if (const auto found = _images.find(source.key); found != _images.end()) {
    // Moves the key to the front, which keeps recently shown pictures from being evicted.
    _recent.remove(source.key);
    _recent.push_front(source.key);
    _lastShown[imageId] = found->second.image;
    return found->second.image;
  }
  // Repaints may ask for the same key many times while it loads; the loading set keeps that to one
  // decode.
  if (!source.path.isEmpty() && !_loading.contains(source.key)) _decode(imageId, source);
  if (const auto last = _lastShown.find(imageId); last != _lastShown.end()) return last->second;
  return std::nullopt;
}

void PrThumbnailCache::drop(std::int64_t imageId) {
  // The generation is shared by all ids, so pending decodes of other photos are discarded too and
  // start again at their next request.
  ++_generation;
  for (auto it = _images.begin(); it != _images.end();) {
    if (it->second.imageId != imageId) {
      ++it;
      continue;
    }
    _recent.remove(it->first);
    it = _images.erase(it);
  }
  _loading.clear();  // their results are dropped by the generation
}

void PrThumbnailCache::_decode(std::int64_t imageId, PrThumbnailSource source) {
  if (source.embedded) {
    if (!_extract) return;
    _loading.insert(source.key);
    _extractions.keep(_decodeEmbedded(imageId, std::move(source)));
    return;
  }
  _loading.insert(source.key);
  // The watcher is a child of the cache, so destroying the cache also ends the callback.
  auto* watcher = new QFutureWatcher<QImage>(this);
  const std::uint64_t generation = _generation;
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, imageId, key = source.key, generation] {
    watcher->deleteLater();
    _finishDecode(imageId, key, generation, watcher->result());
  });
  // Set after connecting, so that an early finish is not missed.
  watcher->setFuture(QtConcurrent::run(decodeAtWidth, source.path, kDecodeWidth));
}

QCoro::Task<> PrThumbnailCache::_decodeEmbedded(std::int64_t imageId, PrThumbnailSource source) {
  // The cache may be destroyed while the coroutine is suspended, so this pointer is checked after
  // each wait before any member is touched.
  const QPointer<PrThumbnailCache> self(this);
  const std::uint64_t generation = _generation;
  QByteArray bytes;
  try {
    bytes = co_await _extract(source.path);
  } catch (const std::exception&) {
    bytes.clear();
  }
  // A file without a readable preview stays marked as loading, so the cells' paints do not ask again.
  if (!self || generation != _generation || bytes.isEmpty()) co_return;
  QImage image = co_await QtConcurrent::run(decodeBytesAtWidth, bytes, kDecodeWidth);
  if (self) _finishDecode(imageId, source.key, generation, std::move(image));
}

void PrThumbnailCache::_finishDecode(std::int64_t imageId, const QString& key, std::uint64_t generation, QImage image) {
  // A stale result must leave the loading set alone, since the same key may already be loading
  // again for the new generation.
  if (generation != _generation) return;
  _loading.erase(key);
  // A failed decode arrives as a null image and is stored like any other, so the key is not
  // decoded again while it stays cached.
  _store(imageId, key, std::move(image));
  Q_EMIT ready(imageId);
}

void PrThumbnailCache::_store(std::int64_t imageId, const QString& key, QImage image) {
  _images[key] = Entry{imageId, std::move(image)};
  _recent.push_front(key);
  // The new key is at the front, so eviction takes the least recently shown keys first; the list
  // and the map must lose the same key together.
  while (_images.size() > _capacity && !_recent.empty()) {
    _images.erase(_recent.back());
    _recent.pop_back();
  }
}
