// The route prefixes the HTTP and WebSocket servers share, the public paths of the web client and the
// content types and caching of its files.
#pragma once

#include <QByteArray>
#include <QString>

#include "app_export.h"

class APP_EXPORT ServerRoutes {
 public:
  // "/pick", "/pick/" or below "/pick/".
  static bool isUnderPickPrefix(const QString& path);
  // "/deliver", "/deliver/" or below "/deliver/".
  static bool isUnderDeliverPrefix(const QString& path);
  // Below "/assets/", or one of the two icons.
  static bool isPublicWebPath(const QString& path);
  // A built asset whose name carries its content's hash ("assets/app-RF2HDPXZ.js": a dash, then eight
  // capitals or digits before the extension): new content always comes under a new name.
  static bool isContentHashedAsset(const QString& relativePath);
  // By the lower-cased end of the path; "application/octet-stream" for anything unknown.
  static QByteArray contentTypeFor(const QString& path);
};
