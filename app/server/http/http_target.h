// The parts of an origin-form request target: the path with its dot segments removed (escapes left as
// received) and the query with its values percent-decoded.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "app_export.h"

struct APP_EXPORT HttpTarget {
  QString path;
  QMap<QString, QString> query;

  // `target` begins with "/".
  static HttpTarget parse(const QByteArray& target);
  static QString removeDotSegments(const QString& path);
};
