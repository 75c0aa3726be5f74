// The photo list's decoded thumbnails, keyed by image id, kind and version: a cell asks for its picture,
// which is decoded 300 pixels wide on a worker the first time and kept (the least recently shown go first
// beyond the limit). While a photo's new version loads, its previous picture is shown. Dropping an id
// forgets all of its pictures.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"

struct PrThumbnailSource {
  QString path;  // empty: nothing to decode here (a camera RAW photo without a thumbnail)
  QString key;   // "thumb_<id>_<kind>_<v>", "emb_<id>_<v>" or "orig_<id>_<v>"
};

// The engine's thumbnail in `thumbDir` ("full", else "realtime"), else the photo's own file (none for a
// camera RAW photo, whose embedded preview is not read here).
APP_EXPORT PrThumbnailSource prThumbnailSource(const QString& thumbDir, const PrImage& photo, int version);

class APP_EXPORT PrThumbnailCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 300;

  explicit PrThumbnailCache(std::size_t capacity = 256, QObject* parent = nullptr);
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
  void _store(std::int64_t imageId, const QString& key, QImage image);

  std::size_t _capacity;
  std::list<QString> _recent;  // most recent first
  std::map<QString, Entry> _images;
  std::map<std::int64_t, QImage> _lastShown;
  std::set<QString> _loading;
  std::uint64_t _generation = 0;  // grows on every drop: a decode started before it is not stored
};
