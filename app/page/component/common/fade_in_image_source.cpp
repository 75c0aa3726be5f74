/*
 * Decides whether a changed source needs a new decode, and does the decoding. One order of
 * preference holds throughout: the decoded image, then the bytes, then the file. An image that is
 * already decoded is returned as it is, without looking at the decode size.
 */
#include "page/component/common/fade_in_image_source.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace {

// The decode size for the image's own size: given sides as asked, a missing one in proportion.
QSize decodeSize(QSize natural, std::optional<int> width, std::optional<int> height) {
  // Without a known size there is no proportion to follow, so a missing side becomes 0.
  if (!natural.isValid() || natural.isEmpty()) return {width.value_or(0), height.value_or(0)};
  if (width && height) return {*width, *height};
  // A 4000 × 3000 image with only a width of 200 asked gives 200 × 150. The floor of 1 keeps a
  // very flat image from getting a side of 0.
  if (width) return {*width, std::max(1, static_cast<int>(std::lround(double(*width) * natural.height() / natural.width())))};
  return {std::max(1, static_cast<int>(std::lround(double(*height) * natural.width() / natural.height()))), *height};
}

QImage read(QImageReader& reader, const FadeInImageSource& source) {
  if (source.cacheWidth || source.cacheHeight) {
    reader.setScaledSize(decodeSize(reader.size(), source.cacheWidth, source.cacheHeight));
  }
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

bool fadeInImageNeedsRebuild(const FadeInImageSource& previous, const FadeInImageSource& next) {
  if (previous.cacheWidth != next.cacheWidth || previous.cacheHeight != next.cacheHeight) return true;
  // Only the input that `next` would be decoded from is compared, and by pointer: equal pixels in
  // another buffer count as a change.
  if (next.decoded) return next.decoded != previous.decoded;
  if (next.bytes) return next.bytes != previous.bytes;
  if (next.filePath) return !previous.filePath || *previous.filePath != *next.filePath;
  return false;
}

std::expected<void, QString> checkFadeInImageSource(const FadeInImageSource& source) {
  if (!source.decoded && !source.bytes && !source.filePath)
    return std::unexpected(QString::fromLatin1(kFadeInImageNoSourceMessage));
  return {};
}

QImage decodeFadeInImage(const FadeInImageSource& source) {
  if (source.decoded) return *source.decoded;
  if (source.bytes) {
    QBuffer buffer;
    buffer.setData(*source.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, source);
  }
  if (!source.filePath) return {};
  QImageReader reader(*source.filePath);
  return read(reader, source);
}
