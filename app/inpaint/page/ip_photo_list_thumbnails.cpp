/*
 * Turns decoded photos into small squares in two stages: a bounded cache holds the decoded image
 * briefly, and a hash keeps the square. Both request() and the cache's ready signal end in
 * decoded(), which alone fills the hash and then calls onReady.
 */
#include "inpaint/page/ip_photo_list_thumbnails.h"

#include <QImage>

#include "page/component/common/image_fit.h"

namespace {

const QSize kDecodeSize(IpPhotoListThumbnails::kDecodeWidth, 0);

// Only a few decoded photos wait at once: each is cut to its square as soon as it arrives.
constexpr DecodedImageCacheLimits kLimits{.decodeWidth = IpPhotoListThumbnails::kDecodeWidth,
                                          .capacityKiB = 64 * 1024,
                                          .maxEntries = 64};

QPixmap square(const QImage& image) {
  const int side = IpPhotoListThumbnails::kSide;
  return QPixmap::fromImage(imageCutToCover(image, QSize(side, side)));
}

}  // namespace

IpPhotoListThumbnails::IpPhotoListThumbnails(DecodedImageCache::Decode decode, QObject* parent)
    : QObject(parent), _decoded(std::move(decode), kLimits) {
  connect(&_decoded, &DecodedImageCache::imageReady, this, [this](const QString& path) { decoded(path); });
}

std::optional<QPixmap> IpPhotoListThumbnails::request(const QString& path) {
  if (std::optional<QPixmap> shown = ready(path)) return shown;
  if (std::optional<QImage> image = _decoded.image(path, kDecodeSize)) {
    // This stores the square and also runs onReady before request() returns, so a caller must
    // expect the callback during its own call.
    decoded(path);  // decoded earlier and not yet cut
    return ready(path);
  }
  return std::nullopt;
}

std::optional<QPixmap> IpPhotoListThumbnails::ready(const QString& path) const {
  const auto found = _squares.constFind(path);
  if (found == _squares.cend()) return std::nullopt;
  return *found;
}

void IpPhotoListThumbnails::decoded(const QString& path) {
  // A second report for the same path stops here, so onReady runs once for each stored square.
  if (_squares.contains(path)) return;
  // A failure is stored as an entry too, so later requests find it in _squares and do not start
  // another decode.
  const std::optional<QImage> image = _decoded.failure(path, kDecodeSize) ? std::optional<QImage>(QImage())
                                                                         : _decoded.image(path, kDecodeSize);
  if (!image) return;
  _squares.insert(path, square(*image));
  _decoded.evict(path, kDecodeSize);  // the square is all the list shows
  if (onReady) onReady(path);
}
