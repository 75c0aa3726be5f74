/*
 * Splits a request target into a normalised path and a decoded query, and reduces an absolute-form
 * target to its origin form. parse expects a leading "/", which a result of originForm has, so an
 * absolute target goes through originForm first. The functions keep no state.
 */
#include "server/http/http_target.h"

#include <QStringList>
#include <QUrl>

namespace {

QString decodeQueryPart(const QByteArray& part) {
  QByteArray spaced = part;
  // Must come before the percent-decoding, or an escaped plus would turn into a space as well:
  // "a+b%2Bc" becomes "a b+c".
  spaced.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(spaced));
}

bool hasControlCharacter(const QString& text) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f)) return true;
  }
  return false;
}

}  // namespace

QString HttpTarget::removeDotSegments(const QString& path) {
  QStringList out;
  const QStringList segments = path.split(u'/');
  // Starts at 1 because the split leaves an empty piece before the leading slash.
  for (qsizetype i = 1; i < segments.size(); ++i) {
    const QString& segment = segments[i];
    const bool last = i == segments.size() - 1;
    if (segment == u"..") {
      if (!out.isEmpty()) out.removeLast();
      // A dot segment at the end leaves an empty last segment, which keeps the trailing slash:
      // "/a/b/.." becomes "/a/". A ".." at the root removes nothing, so "/../a" becomes "/a".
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
  HttpTarget parsed{removeDotSegments(QString::fromLatin1(rawPath)), {}, false};
  // Looks at the raw path, so a control character in a segment that ".." removes still counts.
  parsed.hasControlCharacters = hasControlCharacter(QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath)));
  if (mark < 0) return parsed;
  for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf('=');
    const QString key = decodeQueryPart(equals < 0 ? pair : pair.left(equals));
    const QString value = equals < 0 ? QString() : decodeQueryPart(pair.mid(equals + 1));
    parsed.hasControlCharacters = parsed.hasControlCharacters || hasControlCharacter(key) || hasControlCharacter(value);
    // A repeated key keeps its last value: "a=1&a=2" gives "2".
    parsed.query.insert(key, value);
  }
  return parsed;
}

std::optional<QByteArray> HttpTarget::originForm(const QByteArray& target, const QHostAddress& host, quint16 port) {
  if (target.startsWith('/')) return target;
  static constexpr char kScheme[] = "http://";
  if (!target.toLower().startsWith(kScheme)) return std::nullopt;
  const qsizetype authorityStart = sizeof kScheme - 1;
  qsizetype authorityEnd = target.indexOf('/', authorityStart);
  const qsizetype query = target.indexOf('?', authorityStart);
  if (query >= 0 && (authorityEnd < 0 || query < authorityEnd)) authorityEnd = query;
  if (authorityEnd < 0) authorityEnd = target.size();
  const QByteArray authority = target.mid(authorityStart, authorityEnd - authorityStart);
  // No user information, and an IPv6 literal in brackets: the servers bind IPv6 only.
  if (authority.contains('@') || !authority.startsWith('[')) return std::nullopt;
  const QUrl url(QStringLiteral("http://") + QString::fromLatin1(authority) + u'/', QUrl::StrictMode);
  // Hosts are compared as parsed addresses, so another spelling of the same IPv6 address matches;
  // a missing port counts as 80.
  if (!url.isValid() || QHostAddress(url.host()) != host || url.port(80) != port) return std::nullopt;
  const QByteArray rest = target.mid(authorityEnd);
  return rest.startsWith('/') ? rest : '/' + rest;
}
