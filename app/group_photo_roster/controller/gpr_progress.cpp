/*
 * Turns stream items into fractions and dialog lines, working from the arguments alone with no
 * state kept between calls.
 */
#include "group_photo_roster/controller/gpr_progress.h"

#include <algorithm>

double gprMapProgressSpan(double t, double start, double end) {
  return start + (end - start) * std::clamp(t, 0.0, 1.0);
}

double gprClusterProgress01(const bridge::ClusterProgress& item) {
  // Accepts both scales: 45 becomes 0.45, while exactly 1 counts as finished, not as one percent.
  const double value = item.progress > 1 ? item.progress / 100 : item.progress;
  return std::clamp(value, 0.0, 1.0);
}

QString gprDetectionProgressLabel(const bridge::ClusterProgress& item) {
  const QString message = QString::fromStdString(item.message).trimmed();
  if (!message.isEmpty()) return message;
  if (item.stage == "completed") return QStringLiteral("处理检测数据…");
  if (item.stage == "clustering") {
    return gprClusterProgress01(item) >= 0.91 ? QStringLiteral("正在汇总检测结果…") : QStringLiteral("正在整理人脸分组…");
  }
  return QStringLiteral("正在检测合影人脸…");
}

QString gprMatchingFaceProgressLabel(const bridge::ClusterProgress& item, std::int64_t photoCount) {
  const auto total = static_cast<std::uint64_t>(std::max<std::int64_t>(photoCount, 1));
  // Past the detecting stage the count shows as full. The total is at least 1, so the line never
  // reads 0/0.
  const std::uint64_t done = item.stage == "detecting" ? std::min(item.current, total) : total;
  return QStringLiteral("正在匹配人脸 %1/%2").arg(done).arg(total);
}
