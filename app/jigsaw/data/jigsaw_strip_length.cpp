/*
 * Adds up a strip in whole pixels: two borders, the photos scaled to the inner size and the gaps
 * between them.
 */
#include "jigsaw/data/jigsaw_strip_length.h"

#include <algorithm>
#include <cmath>

namespace {

// The percentage of the base in whole pixels, computed in single precision and rounded half away from zero.
int64_t wholePixelsOfBase(int64_t base, double percent) {
  const float px = std::round(float(base) * float(percent) / 100.0f * 0.2f);
  return px > 0.0f ? int64_t(px) : 0;
}

}  // namespace

int64_t jigsawWrittenStripLength(int64_t base, double borderWidth, double spacing, const QList<QSize>& sizes,
                                 bool vertical) {
  const int64_t border = wholePixelsOfBase(base, borderWidth);
  const int64_t gap = wholePixelsOfBase(base, spacing);
  const int64_t inner = std::max<int64_t>(base - 2 * border, 1);
  int64_t length = 2 * border;
  for (const QSize& size : sizes) {
    const int64_t across = std::max(vertical ? size.width() : size.height(), 1);
    const int64_t along = std::max(vertical ? size.height() : size.width(), 1);
    // Multiplying before dividing keeps precision: a 3000 × 2000 photo in a vertical strip of
    // inner size 940 gives 2000 * 940 / 3000 = 626. Even a very flat photo keeps one pixel.
    length += std::max<int64_t>(along * inner / across, 1);
  }
  if (!sizes.isEmpty()) length += int64_t(sizes.size() - 1) * gap;
  return length;
}
