#include "portrait_retouch/page/list/pr_thumbnail_cache.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "utils/drop_import_paths.h"

namespace {

QImage decodeAtWidth(const QString& path, int width) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && size.width() > width)
    reader.setScaledSize(QSize(width, std::max(1, size.height() * width / size.width())));
  return reader.read();
}

}  // namespace

PrThumbnailSource prThumbnailSource(const QString& thumbDir, const PrImage& photo, int version) {
  const QString id = QString::number(photo.id);
  const QString v = QString::number(version);
  for (const char* kind : {"full", "realtime"}) {
    const QString file = thumbDir + u'/' + id + QStringLiteral("_thumb_") + QLatin1String(kind) + QStringLiteral(".jpg");
    if (QFileInfo::exists(file))
      return {file, QStringLiteral("thumb_") + id + u'_' + QLatin1String(kind) + u'_' + v};
  }
  if (isCameraRawPath(photo.path)) return {QString(), QStringLiteral("emb_") + id + u'_' + v};
  return {photo.path, QStringLiteral("orig_") + id + u'_' + v};
}

PrThumbnailCache::PrThumbnailCache(std::size_t capacity, QObject* parent) : QObject(parent), _capacity(capacity) {}

PrThumbnailCache::~PrThumbnailCache() = default;

std::optional<QImage> PrThumbnailCache::picture(std::int64_t imageId, const PrThumbnailSource& source) {
  if (const auto found = _images.find(source.key); found != _images.end()) {
    _recent.remove(source.key);
    _recent.push_front(source.key);
    _lastShown[imageId] = found->second.image;
    return found->second.image;
  }
  if (!source.path.isEmpty() && !_loading.contains(source.key)) _decode(imageId, source);
  if (const auto last = _lastShown.find(imageId); last != _lastShown.end()) return last->second;
  return std::nullopt;
}

void PrThumbnailCache::drop(std::int64_t imageId) {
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
  _loading.insert(source.key);
  auto* watcher = new QFutureWatcher<QImage>(this);
  const std::uint64_t generation = _generation;
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, imageId, key = source.key, generation] {
    watcher->deleteLater();
    if (generation != _generation) return;
    _loading.erase(key);
    _store(imageId, key, watcher->result());
    Q_EMIT ready(imageId);
  });
  watcher->setFuture(QtConcurrent::run(decodeAtWidth, source.path, kDecodeWidth));
}

void PrThumbnailCache::_store(std::int64_t imageId, const QString& key, QImage image) {
  _images[key] = Entry{imageId, std::move(image)};
  _recent.push_front(key);
  while (_images.size() > _capacity && !_recent.empty()) {
    _images.erase(_recent.back());
    _recent.pop_back();
  }
}
