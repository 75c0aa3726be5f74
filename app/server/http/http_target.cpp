#include "server/http/http_target.h"

#include <QStringList>

namespace {

QString decodeQueryPart(const QByteArray& part) {
  QByteArray spaced = part;
  spaced.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(spaced));
}

}  // namespace

QString HttpTarget::removeDotSegments(const QString& path) {
  QStringList out;
  const QStringList segments = path.split(u'/');
  for (qsizetype i = 1; i < segments.size(); ++i) {
    const QString& segment = segments[i];
    const bool last = i == segments.size() - 1;
    if (segment == u"..") {
      if (!out.isEmpty()) out.removeLast();
      if (last) out.append(QString());
    } else if (segment == u".") {
      if (last) out.append(QString());
    } else {
      out.append(segment);
    }
  }
  return u'/' + out.join(u'/');
}

HttpTarget HttpTarget::parse(const QByteArray& target) {
  const qsizetype mark = target.indexOf('?');
  const QByteArray rawPath = mark < 0 ? target : target.left(mark);
  HttpTarget parsed{removeDotSegments(QString::fromLatin1(rawPath)), {}};
  if (mark < 0) return parsed;
  for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf('=');
    const QString key = decodeQueryPart(equals < 0 ? pair : pair.left(equals));
    parsed.query.insert(key, equals < 0 ? QString() : decodeQueryPart(pair.mid(equals + 1)));
  }
  return parsed;
}
