/*
 * Formats each value by itself and joins the three parts in a fixed order, a missing value leaving
 * a placeholder so that the line keeps its shape.
 */
#include "pick_photo/page/grid/pp_pick_photo_info_texts.h"

#include <cmath>

#include "utils/date_format_util.h"

namespace {
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;
const QString kUnknown = QStringLiteral("—");
}  // namespace

QString formatPickFileSize(std::int64_t bytes) {
  if (bytes < kKiB) return QStringLiteral("%1 B").arg(bytes);
  // The unit is chosen before rounding: 1536 bytes give "1.5 KB", 10239 give "10.0 KB" and 10240
  // give "10 KB", while 1048575 still give "1024 KB".
  if (bytes < kMiB) {
    const double kib = static_cast<double>(bytes) / kKiB;
    return QStringLiteral("%1 KB").arg(kib, 0, 'f', kib < 10 ? 1 : 0);
  }
  return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / kMiB, 0, 'f', 2);
}

QString ppPickPixelSizeText(double width, double height) {
  const double w = std::round(width);
  const double h = std::round(height);
  // Written as negated comparisons so that NaN, for which each comparison is false, also ends as
  // the dash. A side of 0.5 rounds to 1 and passes.
  if (!(w >= 1) || !(h >= 1)) return kUnknown;
  return QStringLiteral("%1×%2").arg(static_cast<qint64>(w)).arg(static_cast<qint64>(h));
}

QString ppPickInfoDetailText(std::optional<std::int64_t> fileBytes, double width, double height,
                             std::optional<std::int64_t> shootTimeMs) {
  const QString size = fileBytes ? formatPickFileSize(*fileBytes) : kUnknown;
  const QString shot = shootTimeMs ? DateFormatUtil::formatDateTime(*shootTimeMs) : QStringLiteral("…");
  return size + QStringLiteral(" · ") + ppPickPixelSizeText(width, height) + QStringLiteral(" · ") + shot;
}
