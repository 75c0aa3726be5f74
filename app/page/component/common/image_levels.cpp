/*
 * Builds a chain of ever smaller copies of an image and picks from it for a drawn size. The
 * constructor keeps the image as it came and halves the last level until the longer side is small
 * enough, and levelFor only reads the chain. An image of 1000 × 600 with a bound of 64 gives 500 ×
 * 300, 250 × 150, 125 × 75 and 63 × 38.
 */
#include "page/component/common/image_levels.h"

#include <algorithm>

namespace {

// The image in a 32-bit format whose channels can be averaged as they stand.
QImage averagedFormat(QImage image) {
  // Straight alpha has to be premultiplied first, or the colour hidden in transparent pixels would
  // bleed into the mean of their neighbours.
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return image;
    default:
      return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                     : image.convertToFormat(QImage::Format_RGB32);
  }
}

// The rounded mean of up to four pixels, channel by channel.
QRgb meanOf(const QRgb* pixels, int count) {
  unsigned a = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < count; ++i) {
    a += qAlpha(pixels[i]);
    r += qRed(pixels[i]);
    g += qGreen(pixels[i]);
    b += qBlue(pixels[i]);
  }
  // Adding half the count makes the integer division round instead of cut: a channel sum of 10
  // over four pixels gives (10 + 2) / 4 = 3, not 2.
  const unsigned half = static_cast<unsigned>(count) / 2;
  return qRgba(static_cast<int>((r + half) / count), static_cast<int>((g + half) / count),
               static_cast<int>((b + half) / count), static_cast<int>((a + half) / count));
}

}  // namespace

QImage imageHalvedByBoxes(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = averagedFormat(source);
  // Rounded up so that an odd last column or row keeps a pixel of its own: a width of 5 gives 3.
  const int width = (image.width() + 1) / 2;
  const int height = (image.height() + 1) / 2;
  QImage halved(width, height, image.format());
  if (halved.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(2 * y));
    const auto* bottom = 2 * y + 1 < image.height() ? reinterpret_cast<const QRgb*>(image.constScanLine(2 * y + 1))
                                                    : nullptr;
    auto* out = reinterpret_cast<QRgb*>(halved.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb block[4];
      int count = 0;
      const int left = 2 * x;
      const bool right = left + 1 < image.width();
      block[count++] = top[left];
      if (right) block[count++] = top[left + 1];
      if (bottom) {
        block[count++] = bottom[left];
        if (right) block[count++] = bottom[left + 1];
      }
      out[x] = meanOf(block, count);
    }
  }
  // A newly made image has a ratio of 1, so the source's is carried over by hand.
  halved.setDevicePixelRatio(source.devicePixelRatio());
  return halved;
}

ImageLevels::ImageLevels(QImage image, int smallestSide) {
  if (image.isNull()) return;
  _levels.push_back(std::move(image));
  // A side of 1 halves to (1 + 1) / 2 = 1 again, so a bound below 1 would never end the loop.
  smallestSide = std::max(1, smallestSide);
  while (std::max(_levels.back().width(), _levels.back().height()) > smallestSide) {
    QImage next = imageHalvedByBoxes(_levels.back());
    if (next.isNull()) break;
    _levels.push_back(std::move(next));
  }
}

QImage ImageLevels::levelFor(QSize pixels) const {
  if (_levels.empty()) return {};
  if (pixels.isEmpty()) return _levels.front();
  // The last level still as large as the drawn size on both sides.
  std::size_t chosen = 0;
  // Sizes never grow along the chain, so the first level too small on either side ends the search.
  // For 200 × 100 in the chain 500 × 300, 250 × 150, 125 × 75 the choice is 250 × 150.
  for (std::size_t i = 1; i < _levels.size(); ++i) {
    if (_levels[i].width() < pixels.width() || _levels[i].height() < pixels.height()) break;
    chosen = i;
  }
  return _levels[chosen];
}
