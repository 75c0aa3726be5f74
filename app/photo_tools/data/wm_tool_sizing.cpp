/*
 * Computes watermark sizes and positions from the photo's measurements alone, clamped so that very
 * small and very large photos stay within fixed bounds.
 */
#include "photo_tools/data/wm_tool_sizing.h"

#include <algorithm>

namespace {

double shortSide(double width, double height) { return std::min(width, height); }

}  // namespace

double wmToolGridUnitMaxPx(double width, double height) {
  return std::clamp(0.32 * shortSide(width, height), 56.0, 560.0);
}

double wmToolTiledUnitMaxPx(double width, double height) {
  return std::clamp(0.21 * shortSide(width, height), 36.0, 360.0);
}

// 50 percent on a side of 1000 gives 50; on a side of 5 both bounds are 5, so the result is 5.
double wmToolTextFontPxFromMinSide(double minSide, int percent) {
  const double side = std::clamp(minSide, 1.0, 1'000'000.0);
  const double scale = std::clamp(percent, 10, 300);
  // min(10, side) never exceeds side, so the bounds cannot cross.
  return std::clamp(scale * side / 1000.0, std::min(10.0, side), side);
}

// A norm of 0, 0.5 or 1 puts the box at the left or top edge, in the middle, or at the right or
// bottom edge.
QRectF wmToolCustomBox(QSizeF photo, QSizeF boxSize, double normX, double normY) {
  return {QPointF((photo.width() - boxSize.width()) * normX, (photo.height() - boxSize.height()) * normY), boxSize};
}
