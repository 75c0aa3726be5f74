// Decoded photos for views that paint many of them (photo grids, hover previews): each file is decoded once
// per decode size, away from the UI thread, and kept up to a memory bound and a count bound, least recently
// used first out. A view that draws a photo cut to cover a box can have it cut in the decode's own job.
// Views ask on paint and repaint when `imageReady` names the file; a file that cannot be decoded is
// remembered as failed, with whether it is still on disk. A file rewritten under the same name is evicted.
#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <list>
#include <optional>

#include "app_export.h"

// Why a photo's file gave no image.
enum class ImageDecodeFailure {
  Missing,     // the file is gone from disk
  Unreadable,  // the file is there but is no photo the decoder can read (damaged, cut short, another type)
};

// How wide the cache decodes when no size is asked for, and how much it keeps.
struct DecodedImageCacheLimits {
  int decodeWidth = 1200;
  qint64 capacityKiB = 512 * 1024;
  int maxEntries = 2000;  // decoded images kept, every decode size of a file counted apart
};

class APP_EXPORT DecodedImageCache : public QObject {
  Q_OBJECT

 public:
  // Decodes the file at the size (a side not above 0 follows the photo's proportions; neither side, as in
  // QSize(): its natural size); a null image when it cannot be read.
  using Decode = std::function<QFuture<QImage>(const QString& path, QSize decodeSize)>;

  // `decode` none: decoding on the shared thread pool.
  explicit DecodedImageCache(Decode decode = {}, DecodedImageCacheLimits limits = {}, QObject* parent = nullptr);
  ~DecodedImageCache() override;

  // The decoded photo (at the cache's width) when it is ready; otherwise starts its decode (once) and
  // returns none.
  std::optional<QImage> image(const QString& path);
  // The same at another decode size, kept apart from the file's other sizes.
  std::optional<QImage> image(const QString& path, QSize decodeSize);
  // The photo decoded at `decodeSize`, then scaled and cut in the same job to cover `pixels` exactly, as
  // imageCutToCover does: what a box of that many device pixels draws, with nothing left to scale on the UI
  // thread. Kept apart from the photo as decoded; failed when the decode fails.
  std::optional<QImage> coverImage(const QString& path, QSize decodeSize, QSize pixels);
  // Forgets the file as decoded at the size, its failure included; a decode under way is not kept when it
  // ends, so the next ask decodes the file as it is now.
  void evict(const QString& path, QSize decodeSize);
  // The same for every decode size of the file and every cut made of it.
  void evictFile(const QString& path);
  // The file could not be decoded at the cache's width (missing, unreadable, not an image).
  bool hasFailed(const QString& path) const { return failure(path).has_value(); }
  // Why, once its decode has failed; none otherwise.
  std::optional<ImageDecodeFailure> failure(const QString& path) const;
  // The same at another decode size.
  std::optional<ImageDecodeFailure> failure(const QString& path, QSize decodeSize) const;
  // The same for a cut asked with coverImage.
  std::optional<ImageDecodeFailure> coverFailure(const QString& path, QSize decodeSize, QSize pixels) const;
  int pendingCount() const { return static_cast<int>(_pending.size()); }
  int entryCount() const { return static_cast<int>(_entries.size()); }
  qint64 usedKiB() const { return _usedKiB; }

  // Decodes on the shared thread pool.
  static QFuture<QImage> decodeOffThread(const QString& path, QSize decodeSize);

 Q_SIGNALS:
  // A decode ended (with an image or failed).
  void imageReady(const QString& path);

 private:
  struct Key {
    QString path;
    QSize size;
    QSize cover;  // empty: the photo as decoded
    bool operator==(const Key&) const = default;
    friend size_t qHash(const Key& key, size_t seed = 0) {
      return qHashMulti(seed, key.path, key.size.width(), key.size.height(), key.cover.width(), key.cover.height());
    }
  };

  struct Entry {
    Key key;
    QImage image;
    qint64 kib;
  };
  using Entries = std::list<Entry>;  // most recently used first

  Key _defaultKey(const QString& path) const { return {path, QSize(_limits.decodeWidth, 0), QSize()}; }
  std::optional<QImage> _image(const Key& key);
  QFuture<QImage> _make(const Key& key);
  std::optional<ImageDecodeFailure> _failure(const Key& key) const;
  void _evict(const Key& key);
  void _store(const Key& key, const QImage& image);
  void _keep(const Key& key, QImage image);
  void _drop(Entries::iterator entry);

  Decode _decode;
  DecodedImageCacheLimits _limits;
  Entries _entries;
  QHash<Key, Entries::iterator> _images;
  qint64 _usedKiB = 0;
  // The ticket of each decode under way: an answer whose ticket is no longer there was evicted meanwhile.
  QHash<Key, quint64> _pending;
  quint64 _nextTicket = 1;
  QHash<Key, ImageDecodeFailure> _failed;
};
