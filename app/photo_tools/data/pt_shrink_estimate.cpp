/*
 * Estimates the size a photo must shrink to for a byte target, and words that estimate as a line
 * for the user.
 */
#include "photo_tools/data/pt_shrink_estimate.h"

#include <algorithm>
#include <cmath>

namespace {

// A JPEG written again at the lowest quality the compression tries keeps about this share of its bytes.
constexpr double kJpegLowestQualityShare = 0.35;

}  // namespace

std::optional<QSize> ptFarShrinkEstimate(QSize pixels, qint64 bytes, bool png, uint64_t targetBytes) {
  if (pixels.isEmpty() || bytes <= 0 || targetBytes == 0) return std::nullopt;
  const double fullSizeBytes = static_cast<double>(bytes) * (png ? 1.0 : kJpegLowestQualityShare);
  // Bytes follow the area, so a side follows the square root: a 4000×3000 JPEG of 10,000,000 bytes
  // counts as 3,500,000, and a target of 140,000 gives 0.2, hence 800×600.
  const double side = std::sqrt(static_cast<double>(targetBytes) / fullSizeBytes);
  if (side >= kPtFarShrinkSide) return std::nullopt;
  // Rounding could bring a very narrow photo to 0, so a side stays at least 1.
  return QSize(std::max(1, static_cast<int>(std::lround(pixels.width() * side))),
               std::max(1, static_cast<int>(std::lround(pixels.height() * side))));
}

QString ptFarShrinkLine(const QString& fileName, QSize from, QSize to) {
  return QStringLiteral("%1 %2×%3 → 约 %4×%5")
      .arg(fileName)
      .arg(from.width())
      .arg(from.height())
      .arg(to.width())
      .arg(to.height());
}
