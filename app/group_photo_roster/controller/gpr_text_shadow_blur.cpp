// Built optimised also in the Debug build: the preview blurs a layer of its whole size on every change of
// the shadow, and unoptimised under the sanitizers that took over a second each time.
#include "group_photo_roster/controller/gpr_text_shadow_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

struct ChannelSums {
  int alpha = 0;
  int red = 0;
  int green = 0;
  int blue = 0;
  void add(QRgb p) {
    alpha += qAlpha(p);
    red += qRed(p);
    green += qGreen(p);
    blue += qBlue(p);
  }
  void remove(QRgb p) {
    alpha -= qAlpha(p);
    red -= qRed(p);
    green -= qGreen(p);
    blue -= qBlue(p);
  }
  QRgb mean(int n) const { return qRgba(red / n, green / n, blue / n, alpha / n); }
};

// Each pixel becomes the mean of the window [x - r, x + r] of its row, read from a copy of the row: the
// window slides along it, one pixel in and one out.
void blurRows(QRgb* pixels, int w, int h, qsizetype rowStride, int r) {
  const int n = 2 * r + 1;
  std::vector<QRgb> source(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    QRgb* const row = pixels + y * rowStride;
    std::copy(row, row + w, source.begin());
    ChannelSums sums;
    for (int x = 0; x <= std::min(r, w - 1); ++x) sums.add(source[static_cast<std::size_t>(x)]);
    for (int x = 0; x < w; ++x) {
      row[x] = sums.mean(n);
      if (x + r + 1 < w) sums.add(source[static_cast<std::size_t>(x + r + 1)]);
      if (x - r >= 0) sums.remove(source[static_cast<std::size_t>(x - r)]);
    }
  }
}

// The same down the columns, all columns at once row by row (memory in order), from a copy of the layer.
void blurColumns(QRgb* pixels, int w, int h, qsizetype rowStride, int r) {
  const int n = 2 * r + 1;
  const auto width = static_cast<std::size_t>(w);
  std::vector<QRgb> source(width * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* const row = pixels + y * rowStride;
    std::copy(row, row + w, source.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(y)));
  }
  const auto sourceRow = [&](int y) { return source.data() + width * static_cast<std::size_t>(y); };
  std::vector<ChannelSums> sums(width);
  for (int y = 0; y <= std::min(r, h - 1); ++y) {
    const QRgb* const row = sourceRow(y);
    for (std::size_t x = 0; x < width; ++x) sums[x].add(row[x]);
  }
  for (int y = 0; y < h; ++y) {
    QRgb* const out = pixels + y * rowStride;
    for (std::size_t x = 0; x < width; ++x) out[x] = sums[x].mean(n);
    if (y + r + 1 < h) {
      const QRgb* const entering = sourceRow(y + r + 1);
      for (std::size_t x = 0; x < width; ++x) sums[x].add(entering[x]);
    }
    if (y - r >= 0) {
      const QRgb* const leaving = sourceRow(y - r);
      for (std::size_t x = 0; x < width; ++x) sums[x].remove(leaving[x]);
    }
  }
}

}  // namespace

void gprBlurTextShadow(QImage& layer, double radius) {
  const int r = static_cast<int>(std::round(radius / 2));
  if (r < 1 || layer.isNull()) return;
  QRgb* const pixels = reinterpret_cast<QRgb*>(layer.bits());
  const qsizetype rowStride = layer.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (int k = 0; k < 3; ++k) {
    blurRows(pixels, layer.width(), layer.height(), rowStride, r);
    blurColumns(pixels, layer.width(), layer.height(), rowStride, r);
  }
}
