/*
 * Builds the start-up download line from the progress figures.
 */
#include "service/native/download_progress_text.h"

#include <algorithm>

namespace {

constexpr double kBytesPerMb = 1048576.0;

}  // namespace

QString formatMb(qint64 bytes) {
  // 1572864 bytes / 1048576 = 1.5, shown as "1.5 MB".
  return QString::number(static_cast<double>(bytes) / kBytesPerMb, 'f', 1) + QStringLiteral(" MB");
}

QString downloadProgressText(const DownloadProgress& progress) {
  // The clamp keeps the percentage in range when the progress leaves 0..1: 1.02 shows as 100.0.
  const double percent = std::min(100.0, std::max(0.0, progress.overallProgress() * 100.0));
  const QString done = progress.downloadedBytes <= 0 ? QStringLiteral("0 MB") : formatMb(progress.downloadedBytes);
  const QString total = progress.totalBytes < 1 ? QStringLiteral("?") : formatMb(progress.totalBytes);
  return QStringLiteral("%1% (%2 / %3)").arg(QString::number(percent, 'f', 1), done, total);
}
