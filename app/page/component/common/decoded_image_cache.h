// Decoded photos for views that paint many of them (photo grids, hover previews): each file is decoded once,
// away from the UI thread, at a fixed width, and kept up to a memory bound, least recently used first out. Views ask on paint and repaint when
// `imageReady` names the file; a file that cannot be decoded is remembered as failed, with whether it is
// still on disk.
#pragma once

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "app_export.h"

// Why a photo's file gave no image.
enum class ImageDecodeFailure {
  Missing,     // the file is gone from disk
  Unreadable,  // the file is there but is no photo the decoder can read (damaged, cut short, another type)
};

// How wide the cache decodes and how much it keeps.
struct DecodedImageCacheLimits {
  int decodeWidth = 1200;
  qint64 capacityKiB = 512 * 1024;
};

class APP_EXPORT DecodedImageCache : public QObject {
  Q_OBJECT

 public:
  // Decodes the file at the width (never enlarged); a null image when it cannot be read.
  using Decode = std::function<QFuture<QImage>(const QString& path, int decodeWidth)>;

  // `decode` none: decoding on the shared thread pool.
  explicit DecodedImageCache(Decode decode = {}, DecodedImageCacheLimits limits = {}, QObject* parent = nullptr);
  ~DecodedImageCache() override;

  // The decoded photo when it is ready; otherwise starts its decode (once) and returns none.
  std::optional<QImage> image(const QString& path);
  // The file could not be decoded (missing, unreadable, not an image).
  bool hasFailed(const QString& path) const { return _failed.contains(path); }
  // Why, once its decode has failed; none otherwise.
  std::optional<ImageDecodeFailure> failure(const QString& path) const;
  int pendingCount() const { return static_cast<int>(_pending.size()); }

  // Decodes on the shared thread pool.
  static QFuture<QImage> decodeOffThread(const QString& path, int decodeWidth);

 Q_SIGNALS:
  // A decode ended (with an image or failed).
  void imageReady(const QString& path);

 private:
  void _store(const QString& path, const QImage& image);

  Decode _decode;
  DecodedImageCacheLimits _limits;
  QCache<QString, QImage> _images;
  QSet<QString> _pending;
  QHash<QString, ImageDecodeFailure> _failed;
};
