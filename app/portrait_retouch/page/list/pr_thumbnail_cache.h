// The photo list's decoded thumbnails, keyed by image id, kind and version: a cell asks for its picture,
// which is decoded 300 pixels wide on a worker the first time (a camera RAW file's embedded preview read
// first) and kept (the least recently shown go first
// beyond the limit). While a photo's new version loads, its previous picture is shown. Dropping an id
// forgets all of its pictures.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"
#include "utils/detached_tasks.h"

struct PrThumbnailSource {
  QString path;
  QString key;  // "thumb_<id>_<kind>_<v>", "emb_<id>_<v>" or "orig_<id>_<v>"
  bool embedded = false;  // `path` is a camera RAW file, shown through the JPEG preview it embeds
};

// The engine's thumbnail in `thumbDir` ("full", else "realtime"), else the photo's own file (for a camera
// RAW photo, the preview embedded in it).
APP_EXPORT PrThumbnailSource prThumbnailSource(const QString& thumbDir, const PrImage& photo, int version);

// The JPEG preview a camera RAW file embeds; throws when there is none or it cannot be read.
using PrEmbeddedJpegExtract = std::function<QCoro::Task<QByteArray>(QString path)>;

class APP_EXPORT PrThumbnailCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 300;

  // Without `extract`, camera RAW photos without a thumbnail get no picture.
  explicit PrThumbnailCache(std::size_t capacity = 256, PrEmbeddedJpegExtract extract = {}, QObject* parent = nullptr);
  ~PrThumbnailCache() override;

  // The picture of `source` for `imageId`; while it is decoded, the photo's previous picture or none.
  std::optional<QImage> picture(std::int64_t imageId, const PrThumbnailSource& source);
  void drop(std::int64_t imageId);
  std::size_t size() const { return _images.size(); }

 Q_SIGNALS:
  void ready(std::int64_t imageId);

 private:
  struct Entry {
    std::int64_t imageId;
    QImage image;
  };
  void _decode(std::int64_t imageId, PrThumbnailSource source);
  QCoro::Task<> _decodeEmbedded(std::int64_t imageId, PrThumbnailSource source);
  void _finishDecode(std::int64_t imageId, const QString& key, std::uint64_t generation, QImage image);
  void _store(std::int64_t imageId, const QString& key, QImage image);

  std::size_t _capacity;
  PrEmbeddedJpegExtract _extract;
  DetachedTasks _extractions;
  std::list<QString> _recent;  // most recent first
  std::map<QString, Entry> _images;
  std::map<std::int64_t, QImage> _lastShown;
  std::set<QString> _loading;
  std::uint64_t _generation = 0;  // grows on every drop: a decode started before it is not stored
};
