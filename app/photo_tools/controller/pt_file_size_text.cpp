/*
 * Picks the unit by limits of 1024, so 1023 gives "1023 B", 1536 "1.5 KB", 20480 "20 KB" and
 * 1572864 "1.50 MB".
 */
#include "photo_tools/controller/pt_file_size_text.h"

namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

QString ptFileSizeText(std::uint64_t bytes) {
  const double value = static_cast<double>(bytes);
  if (value < kKiB) return QStringLiteral("%1 B").arg(bytes);
  if (value < kMiB) return QStringLiteral("%1 KB").arg(value / kKiB, 0, 'f', value / kKiB < 10 ? 1 : 0);
  return QStringLiteral("%1 MB").arg(value / kMiB, 0, 'f', 2);
}
