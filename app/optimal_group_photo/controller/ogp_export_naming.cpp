/*
 * Derives export paths from a photo's name, finds a free one among those taken, and turns a
 * photo's progress into a count of replaced faces. The taken set must hold keys from
 * ogpExportPathKey, because the search looks up keys and not raw paths.
 */
#include "optimal_group_photo/controller/ogp_export_naming.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "utils/resolved_path.h"

namespace {

constexpr double kOgpCounterStart = 0.02;
constexpr double kOgpCounterFull = 0.93;
constexpr double kOgpCounterSpan = 0.91;

}  // namespace

QString ogpExportOutputPath(const QString& folder, const QString& imagePath, OgpExportFormat format) {
  // Only the last extension goes: "a.b.png" gives "a.b", so its JPG is "a.b.jpg".
  const QString base = QFileInfo(imagePath).completeBaseName();
  switch (format) {
    case OgpExportFormat::jpg:
      return QDir(folder).filePath(base + QStringLiteral(".jpg"));
    case OgpExportFormat::psd:
      return QDir(folder).filePath(base + QStringLiteral(".psd"));
    case OgpExportFormat::materialPack:
      break;
  }
  return QDir(folder).filePath(base);
}

QString ogpExportPathKey(const QString& path) { return sameFileKey(path); }

QString ogpUniqueExportPath(const QString& wanted, const QSet<QString>& taken, bool isFolder) {
  if (!taken.contains(ogpExportPathKey(wanted))) return wanted;
  const QFileInfo info(wanted);
  const QString suffix = isFolder ? QString() : info.suffix();
  // A folder keeps its dots: "trip.1" becomes "trip.1_2", while the file "a.jpg" becomes
  // "a_2.jpg".
  const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
  const QString dot = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
  // The result is not added to taken; the caller inserts its key before asking for the next path.
  for (int n = 2;; ++n) {
    const QString candidate = info.dir().filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(dot));
    if (!taken.contains(ogpExportPathKey(candidate))) return candidate;
  }
}

int ogpExportReplacedFaceCount(int replacements, double fraction) {
  if (replacements <= 0) return 0;
  if (fraction >= kOgpCounterFull) return replacements;
  if (fraction <= kOgpCounterStart) return 0;
  // With 4 replacements at 0.5, 0.48 / 0.91 * 4 is about 2.11, so 3 is shown.
  const double share = std::ceil((fraction - kOgpCounterStart) / kOgpCounterSpan * replacements);
  return static_cast<int>(std::min<double>(replacements, std::max(0.0, share)));
}
