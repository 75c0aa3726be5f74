/*
 * Builds the link a guest opens, or an empty string when there is no server or no IPv6 address.
 */
#include "pick_photo/service/pp_guest_links.h"

QString ppGuestUrl(const QString& address, PpLinkKind kind, std::int64_t projectId, const QString& token) {
  // An IPv6 address needs brackets, or its colons would run into the port's.
  const QString host = address.contains(u':') ? u'[' + address + u']' : address;
  const QString path = kind == PpLinkKind::Pick ? QStringLiteral("/pick/") : QStringLiteral("/deliver/");
  return QStringLiteral("http://%1:%2%3%4?t=%5").arg(host).arg(kPpGuestLinkPort).arg(path).arg(projectId).arg(token);
}

QCoro::Task<QString> PpGuestLinks::guestUrl(std::int64_t projectId, PpLinkKind kind) {
  if (_server.isNull()) co_return QString();
  const std::optional<QString> address = _server->preferredIpv6();
  if (!address) co_return QString();
  // Asked for last, so no token is requested for a link that cannot be built.
  const QString token = co_await _tokens.ensureToken(projectId, kind);
  co_return ppGuestUrl(*address, kind, projectId, token);
}
