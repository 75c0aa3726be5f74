/*
 * Computes the grid's sizes and texts with free functions that hold no state, so equal input gives
 * equal output. The size functions and the dimensions text share one test for usable stored sides,
 * and each has its own fallback when it fails. The chip and reason texts depend on the photo's
 * analysis state as well as its stored data.
 */
#include "smart_pick/page/grid/sp_grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "smart_pick/controller/sp_display_options.h"
#include "smart_pick/page/detail/sp_title_bar_model.h"

namespace {

constexpr double kInset = 10;
constexpr double kPreviewSide = 300;
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

// Guards the divisions below against a missing, zero or negative side.
bool known(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  return width && height && *width >= 1 && *height >= 1;
}

}  // namespace

SpGridColumns spGridColumns(double windowWidth, int targetExtent) {
  const int extent = std::max(SpDisplayOptions::kMinExtent, std::min(SpDisplayOptions::kMaxExtent, targetExtent));
  const double usable = windowWidth - 2 * kInset;
  // The gaps are left out of this division, so cells can end up narrower than the target: a window
  // of 820 at 200 leaves 800, hence 4 columns of (800 − 30) / 4 = 192.5.
  const int count = std::max(1, static_cast<int>(std::floor(usable / extent)));
  return {count, (usable - kInset * (count - 1)) / count};
}

double spMasonryTileHeight(double cellWidth, std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  if (!known(width, height)) return cellWidth;
  return cellWidth * static_cast<double>(*height) / static_cast<double>(*width);
}

QSizeF spHoverPreviewSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  if (!known(width, height)) return {kPreviewSide, kPreviewSide};
  const double ratio = static_cast<double>(*width) / static_cast<double>(*height);
  // 4000×3000 gives 400×300, and 3000×4000 gives 300×400.
  if (ratio > 1) return {kPreviewSide * ratio, kPreviewSide};
  return {kPreviewSide, kPreviewSide / ratio};
}

QStringList spIssueChipTexts(const SpImage& photo) {
  QStringList texts;
  // Comes before the issue kinds; the painter places chips from the last one backwards, so this
  // one ends up leftmost in the top row.
  if (photo.analysisState == SpImageAnalysisState::unreadable) texts << QStringLiteral("无法读取");
  for (SpPhotoFilterKind kind : kSpIssueKinds) {
    if (photo.hasIssue(kind)) texts << spFilterKindLabel(kind);
  }
  return texts;
}

QString spUnreadableReasonText(const SpImage& photo) {
  // An error text stored with any other state is ignored.
  if (photo.analysisState != SpImageAnalysisState::unreadable) return {};
  const QString headline = QStringLiteral("无法读取此文件");
  return photo.analysisError.isEmpty() ? headline : headline + u'\n' + photo.analysisError;
}

QString spFileSizeText(std::optional<std::int64_t> bytes) {
  if (!bytes || *bytes < 0) return QStringLiteral("—");
  if (*bytes < kKiB) return QString::number(*bytes) + QStringLiteral(" B");
  if (*bytes < kMiB) {
    const double kib = static_cast<double>(*bytes) / kKiB;
    // 1536 bytes read "1.5 KB", 20480 read "20 KB".
    const int decimals = *bytes < 10 * kKiB ? 1 : 0;
    return QString::number(kib, 'f', decimals) + QStringLiteral(" KB");
  }
  return QString::number(static_cast<double>(*bytes) / kMiB, 'f', 2) + QStringLiteral(" MB");
}

QString spDimensionsText(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
  if (!known(width, height)) return QStringLiteral("—");
  return QString::number(*width) + u'×' + QString::number(*height);
}
