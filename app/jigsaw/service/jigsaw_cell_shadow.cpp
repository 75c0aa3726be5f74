/*
 * Builds one coverage profile per axis, then multiplies the two at each pixel to darken the canvas
 * in place, so the error function runs per column and per row instead of per pixel.
 */
#include "jigsaw/service/jigsaw_cell_shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Coverage of [from, to) blurred by sigma, sampled at pixel centres first .. first + count - 1.
std::vector<float> profile(double from, double to, double sigma, int first, int count) {
  std::vector<float> values(size_t(std::max(count, 0)));
  const double scale = 1.0 / (std::sqrt(2.0) * sigma);
  for (int i = 0; i < count; ++i) {
    const double x = first + i + 0.5;
    // Deep inside a wide span the two terms are 1 and -1 and give 1; on its near edge they are 0
    // and -1 and give 0.5.
    values[size_t(i)] = float(0.5 * (std::erf((x - from) * scale) - std::erf((x - to) * scale)));
  }
  return values;
}

}  // namespace

void drawJigsawBlurredShadow(QImage& canvas, const QRectF& rect, double sigma, double opacity) {
  if (sigma <= 0 || rect.isEmpty() || canvas.format() != QImage::Format_ARGB32_Premultiplied) return;
  // Past three sigma the coverage is below 0.0014, less than half an 8-bit level even at full
  // opacity, so cutting there leaves no edge.
  const double reach = 3 * sigma;
  const int left = std::max(0, int(std::floor(rect.left() - reach)));
  const int top = std::max(0, int(std::floor(rect.top() - reach)));
  const int right = std::min(canvas.width(), int(std::ceil(rect.right() + reach)));
  const int bottom = std::min(canvas.height(), int(std::ceil(rect.bottom() + reach)));
  if (right <= left || bottom <= top) return;
  const std::vector<float> across = profile(rect.left(), rect.right(), sigma, left, right - left);
  const std::vector<float> down = profile(rect.top(), rect.bottom(), sigma, top, bottom - top);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
    const float rowAlpha = float(opacity) * down[size_t(y - top)];
    for (int x = left; x < right; ++x) {
      // With opacity 0.4 in the middle of a large rectangle keep is 0.6: an opaque red of 200
      // becomes 120, and a fully transparent pixel gets alpha 102.
      const float keep = 1.0f - rowAlpha * across[size_t(x - left)];
      const QRgb p = row[x];
      // Black over a premultiplied pixel scales every channel, alpha included, by what shows through.
      const float a = float(qAlpha(p)) + (255.0f - float(qAlpha(p))) * (1.0f - keep);
      row[x] = qRgba(int(qRed(p) * keep + 0.5f), int(qGreen(p) * keep + 0.5f), int(qBlue(p) * keep + 0.5f),
                     int(std::min(255.0f, a + 0.5f)));
    }
  }
}
