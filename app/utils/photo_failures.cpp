#include "utils/photo_failures.h"

#include <QFileInfo>

#include <algorithm>

QString photoFailureLines(const std::vector<PhotoFailure>& failures, int shown) {
  QStringList lines;
  const int total = int(failures.size());
  const int listed = std::min(total, std::max(0, shown));
  for (int i = 0; i < listed; ++i) {
    const PhotoFailure& failure = failures[std::size_t(i)];
    lines << QFileInfo(failure.path).fileName() + QStringLiteral("：") + failure.reason.trimmed();
  }
  if (listed < total) lines << QStringLiteral("……等 %1 张").arg(total);
  return lines.join(u'\n');
}
