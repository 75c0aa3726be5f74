/*
 * Builds the user-facing texts for photos that failed: a shortened list of file names with
 * reasons, and the title of an import with unreadable photos.
 */
#include "utils/photo_failures.h"

#include <QFileInfo>

#include <algorithm>

QString photoFailureLines(const std::vector<PhotoFailure>& failures, int shown) {
  QStringList lines;
  const int total = int(failures.size());
  // A negative limit counts as 0. Ten failures with a limit of 3 give three lines and a closing
  // one that names the total of 10, not the 7 left out.
  const int listed = std::min(total, std::max(0, shown));
  for (int i = 0; i < listed; ++i) {
    const PhotoFailure& failure = failures[std::size_t(i)];
    lines << QFileInfo(failure.path).fileName() + QStringLiteral("：") + failure.reason.trimmed();
  }
  if (listed < total) lines << QStringLiteral("……等 %1 张").arg(total);
  return lines.join(u'\n');
}

QString unreadableImportTitle(int imported, int unreadable) {
  if (imported <= 0) return QStringLiteral("%1 张照片无法读取，未导入").arg(unreadable);
  return QStringLiteral("成功导入%1张照片，%2 张无法读取，未导入").arg(imported).arg(unreadable);
}
