#include "face_cluster/service/fc_default_cluster_name.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

QString nextFcDefaultClusterName(const std::vector<ClusterModel>& clusters) {
  // ASCII digits only: the number is what the user sees after the prefix.
  static const QRegularExpression pattern(QStringLiteral("人物([0-9]+)"));
  qlonglong largest = 0;
  for (const ClusterModel& cluster : clusters) {
    if (cluster.isIsolated || !cluster.name || cluster.name->isEmpty()) continue;
    const QRegularExpressionMatch match = pattern.match(*cluster.name);
    if (!match.hasMatch()) continue;
    bool ok = false;
    const qlonglong number = match.captured(1).toLongLong(&ok);
    largest = std::max(largest, ok ? number : 0);
  }
  // The largest readable number cannot grow; offering it again beats overflowing.
  const qlonglong next = largest < std::numeric_limits<qlonglong>::max() ? largest + 1 : largest;
  return QStringLiteral("人物") + QString::number(next);
}
