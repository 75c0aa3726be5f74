/*
 * Lays a long image out from the settings, the photo sizes and the preview area. jigsawLongLayout
 * picks the base, has layOutAtBase work out the lengths at it, and does so again at a smaller base
 * while the written strip is over the limit. The scale for the preview is applied last, so the
 * lengths before it are in output pixels.
 */
#include "jigsaw/data/jigsaw_long_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "jigsaw/data/jigsaw_grid_geometry.h"
#include "jigsaw/data/jigsaw_strip_length.h"

namespace {

bool isVertical(const JigsawToolState& state) { return state.longImageType == 1; }

// A photo whose size is unknown is drawn as a square of the inner size.
QList<QSize> knownOrSquare(const QList<std::optional<QSize>>& sizes) {
  QList<QSize> known;
  for (const std::optional<QSize>& size : sizes) known.append(size.value_or(QSize(1, 1)));
  return known;
}

// Gives the side that becomes the base when none is chosen: the width of the first sized photo for
// a vertical strip, its height for a horizontal one, 0 when no size is known.
double firstKnownSide(const QList<std::optional<QSize>>& sizes, bool vertical) {
  for (const std::optional<QSize>& size : sizes)
    if (size) return vertical ? size->width() : size->height();
  return 0;
}

// Steps 2 to 4 of a layout at base B: border, gap, inner size, photo lengths and the real size.
void layOutAtBase(JigsawLongLayout& layout, const JigsawToolState& state, const QList<std::optional<QSize>>& sizes,
                  double base) {
  const bool vertical = isVertical(state);
  layout.baseSize = base;
  // A setting of 100 means a fifth of the base: at base 1000, 15 gives 15 / 100 * 1000 * 0.2 = 30
  // pixels on each side, leaving an inner size of 940.
  layout.border = state.borderWidth / 100 * base * 0.2;
  layout.spacing = state.spacing / 100 * base * 0.2;
  layout.innerSize = base - 2 * layout.border;
  layout.lengths.clear();
  double length = 2 * layout.border;
  for (const std::optional<QSize>& size : sizes) {
    const double along = !size ? layout.innerSize
                         : vertical ? layout.innerSize / size->width() * size->height()
                                    : layout.innerSize / size->height() * size->width();
    layout.lengths.append(along);
    length += along;
  }
  if (!sizes.isEmpty()) length += double(sizes.size() - 1) * layout.spacing;
  layout.length = length;
  // The written size uses whole pixels and can differ slightly from the exact length above, so the
  // limit is checked against it.
  const int64_t strip =
      jigsawWrittenStripLength(int64_t(base), state.borderWidth, state.spacing, knownOrSquare(sizes), vertical);
  const int written = int(std::min<int64_t>(strip, std::numeric_limits<int>::max()));
  layout.realWidth = vertical ? int(base) : written;
  layout.realHeight = vertical ? written : int(base);
}

}  // namespace

JigsawLongLayout jigsawLongLayout(const JigsawToolState& state, const QList<std::optional<QSize>>& sizes, QSizeF area) {
  const bool vertical = isVertical(state);
  const int chosen = vertical ? state.longImageWidth : state.longImageHeight;
  double base = chosen >= 1 ? chosen : firstKnownSide(sizes, vertical);
  base = std::clamp(base, 0.0, double(kJigsawLargestLongBase));
  JigsawLongLayout layout;
  layOutAtBase(layout, state, sizes, base);
  const double larger = std::max(layout.realWidth, layout.realHeight);
  if (larger > kJigsawLongestSide) {
    // Shrinks the base by the overshoot: 131000 pixels at base 1000 gives 65500 / 131000 * 1000 =
    // 500.
    base = std::clamp(std::floor(kJigsawLongestSide / larger * base), 1.0, double(kJigsawLargestLongBase));
    layOutAtBase(layout, state, sizes, base);
    // Whole-pixel rounding can leave the written side a pixel or two over the limit.
    while (std::max(layout.realWidth, layout.realHeight) > kJigsawLongestSide && base > 1)
      layOutAtBase(layout, state, sizes, --base);
  }
  const double width = vertical ? layout.baseSize : layout.length;
  const double height = vertical ? layout.length : layout.baseSize;
  layout.fitScale = jigsawAutoScale(width, height, area.width(), area.height());
  layout.displayScale = state.needsAutoScale ? layout.fitScale : state.scale / 100;
  layout.displayWidth = width * layout.displayScale;
  layout.displayHeight = height * layout.displayScale;
  return layout;
}
