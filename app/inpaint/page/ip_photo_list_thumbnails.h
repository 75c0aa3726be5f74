// The editor's photo list thumbnails: a photo is decoded at 400 pixels wide away from the UI thread only when
// its item is asked for (as it scrolls into view), then cut to the 80 × 80 square it is shown in and kept;
// `ready` names the photo once its square (or its failure) is there.
#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/decoded_image_cache.h"

class APP_EXPORT IpPhotoListThumbnails final : public QObject {
 public:
  static constexpr int kSide = 80;
  static constexpr int kDecodeWidth = 400;

  // `decode` none: decoding on the shared thread pool.
  explicit IpPhotoListThumbnails(DecodedImageCache::Decode decode = {}, QObject* parent = nullptr);

  // The square when it is ready (a null pixmap for a photo that cannot be read); otherwise none, and its
  // decode starts (once).
  std::optional<QPixmap> request(const QString& path);
  // The square when it is ready, without starting anything.
  std::optional<QPixmap> ready(const QString& path) const;

  std::function<void(const QString& path)> onReady;

 private:
  void decoded(const QString& path);

  DecodedImageCache _decoded;
  QHash<QString, QPixmap> _squares;
};
