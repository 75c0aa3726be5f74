/*
 * Plain text helpers that keep no state and touch no files.
 */
#include "utils/common_util.h"

namespace CommonUtil {

QString getFileSize(qint64 bytes) {
  const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
  if (megabytes >= 0.9) return QString::number(megabytes, 'f', 2) + QStringLiteral("MB");
  // The cast cuts the fraction off: 1536 bytes show as "1KB", and anything under 1024 as "0KB".
  return QString::number(static_cast<qint64>(megabytes * 1024.0)) + QStringLiteral("KB");
}

QString formatStarMobile(const QString& mobile) {
  if (mobile.size() == 11) return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
  return QStringLiteral("****") + mobile.mid(4);
}

bool isValidJpgFile(const QString& fileName) {
  if (fileName.startsWith(u'.')) return false;
  // Lower-casing lets "IMG.JPG" pass, and only the text after the last dot counts, so "a.jpg.tmp"
  // fails.
  const QString extension = fileName.mid(fileName.lastIndexOf(u'.') + 1).toLower();
  return extension == u"jpg" || extension == u"jpeg" || extension == u"png";
}

}  // namespace CommonUtil
