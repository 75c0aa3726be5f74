#include "utils/resolved_path.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {

// Absolute but not cleaned: cleaning would fold "link/.." before the link is followed.
QString absoluteUncleaned(const QString& path) {
  return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
}

std::optional<QString> realPathOf(const QString& path) {
  char resolved[PATH_MAX];
  if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr) return std::nullopt;
  return QFile::decodeName(resolved);
}

bool isMissing(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

QString resolvedPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QStringList parts = absoluteUncleaned(path).split(u'/', Qt::SkipEmptyParts);
  for (qsizetype kept = parts.size(); kept >= 0; --kept) {
    const QString prefix = u'/' + parts.first(kept).join(u'/');
    if (const std::optional<QString> real = realPathOf(prefix)) {
      if (kept == parts.size()) return *real;
      // What is left does not exist: no link among it, so cleaning it is what the system would do.
      return QDir::cleanPath(joined(*real, parts.sliced(kept).join(u'/')));
    }
    if (!isMissing(prefix)) return {};  // there, yet not resolvable: a dangling link or no access
  }
  return {};
}

QString resolvedEntryPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QStringList parts = absoluteUncleaned(path).split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.last() == u"." || parts.last() == u"..") return resolvedPath(path);
  const QString folder = resolvedPath(u'/' + parts.first(parts.size() - 1).join(u'/'));
  return folder.isEmpty() ? QString() : joined(folder, parts.last());
}

QString resolvedEntryInside(const QString& path, const QString& folder) {
  const QString entry = resolvedEntryPath(path);
  const QString root = resolvedPath(folder);
  if (entry.isEmpty() || root.isEmpty() || entry.size() <= root.size()) return {};
  return entry.startsWith(root.endsWith(u'/') ? root : root + u'/') ? entry : QString();
}

QString sameFileKey(const QString& path) {
  const QString resolved = resolvedPath(path);
  return resolved.isEmpty() && !path.isEmpty() ? QDir::cleanPath(absoluteUncleaned(path)) : resolved;
}
