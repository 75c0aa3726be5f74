/*
 * Turns stored watermark settings into drawing values, pulling out-of-range numbers to the nearest
 * limit instead of rejecting them.
 */
#include "page/component/watermark/pp_watermark_visual_config.h"

#include <algorithm>

double PpWatermarkVisualConfig::opacity() const {
  return static_cast<double>(std::max<std::int64_t>(0, std::min<std::int64_t>(100, wmOpacity))) / 100;
}

PpGridAlignment ppWatermarkGridAlignment(std::int64_t cellIndex) {
  const int index = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(8, cellIndex)));
  // Cells count row by row: index 5 gives {2 - 1, 1 - 1} = {1, 0}, the right edge at mid-height.
  return {index % 3 - 1, index / 3 - 1};
}

QRectF ppWatermarkImageRect(QSizeF box, QSizeF picture, ImageFit fit) {
  const QRectF whole(QPointF(0, 0), box);
  // The negated comparisons also catch NaN sides.
  if (!(box.width() > 0) || !(box.height() > 0) || !(picture.width() > 0) || !(picture.height() > 0)) return whole;
  return fittedRect(picture, whole, fit).intersected(whole);
}
