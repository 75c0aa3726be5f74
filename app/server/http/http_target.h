// The parts of an origin-form request target: the path with its dot segments removed (escapes left as
// received) and the query with its values percent-decoded; and the origin form of an absolute-form target
// that names this server.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT HttpTarget {
  QString path;
  QMap<QString, QString> query;
  // Whether the path, a query key or a query value holds a control character (C0, DEL or C1) once
  // percent-decoded: no name or value of these servers has one, and a NUL would cut a name short.
  bool hasControlCharacters = false;

  // `target` begins with "/".
  static HttpTarget parse(const QByteArray& target);
  static QString removeDotSegments(const QString& path);
  // `target` itself when it begins with "/"; for an "http://" target whose authority is `host` and `port`
  // (the address and port the connection reached), its path and query ("/" for none); none otherwise.
  static std::optional<QByteArray> originForm(const QByteArray& target, const QHostAddress& host, quint16 port);
};
