/*
 * Classifies paths by plain text comparison, without touching the disk. The prefix and public-path
 * tests take a request path with its leading slash, while isContentHashedAsset takes one relative
 * to the web folder, without it.
 */
#include "server/http/server_routes.h"

#include <utility>

namespace {

bool isUnder(const QString& path, QStringView prefix) {
  // The character after the prefix must be a slash, so "/picker" is not under "/pick".
  return path == prefix || (path.startsWith(prefix) && path.size() > prefix.size() && path[prefix.size()] == u'/');
}

}  // namespace

bool ServerRoutes::isUnderPickPrefix(const QString& path) { return isUnder(path, u"/pick"); }

bool ServerRoutes::isUnderDeliverPrefix(const QString& path) { return isUnder(path, u"/deliver"); }

bool ServerRoutes::isPublicWebPath(const QString& path) {
  return path.startsWith(u"/assets/") || path == u"/favicon.svg" || path == u"/favicon.ico";
}

bool ServerRoutes::isContentHashedAsset(const QString& relativePath) {
  constexpr qsizetype kHashLength = 8;
  if (!relativePath.startsWith(u"assets/")) return false;
  const qsizetype nameStart = relativePath.lastIndexOf(u'/') + 1;
  const qsizetype dot = relativePath.lastIndexOf(u'.');
  // Also covers a name without a dot, where the last dot is missing or sits in a folder name.
  if (dot <= nameStart) return false;
  const qsizetype hashStart = dot - kHashLength;
  // In "assets/app-RF2HDPXZ.js" the name starts at 7 and the dot is at 19, so the hash starts at
  // 11 with its dash at 10. At least one character must precede the dash.
  if (hashStart - 1 <= nameStart || relativePath[hashStart - 1] != u'-') return false;
  for (qsizetype i = hashStart; i < dot; ++i) {
    const QChar c = relativePath[i];
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

QByteArray ServerRoutes::contentTypeFor(const QString& path) {
  static constexpr std::pair<const char*, const char*> kTypes[] = {
      {".js", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
  };
  const QString lower = path.toLower();
  for (const auto& [end, type] : kTypes)
    if (lower.endsWith(QLatin1String(end))) return type;
  return "application/octet-stream";
}
