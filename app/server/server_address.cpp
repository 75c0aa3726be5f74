/*
 * Filters addresses by family and text prefix and picks the smallest, so the same set gives the
 * same choice in whatever order the system lists it.
 */
#include "server/server_address.h"

#include <QHostAddress>

#include <algorithm>

bool isGlobalUnicastIpv6ForQr(const QString& address) {
  const QHostAddress parsed(address);
  if (parsed.protocol() != QAbstractSocket::IPv6Protocol) return false;
  const QString lower = address.toLower();
  return lower != u"::1" && !lower.startsWith(u"fe80:") && !lower.startsWith(u"fc") && !lower.startsWith(u"fd");
}

std::optional<QString> pickPreferredGlobalIpv6(const std::optional<QStringList>& listed) {
  if (!listed) return std::nullopt;
  QStringList kept;
  for (const QString& address : *listed)
    if (isGlobalUnicastIpv6ForQr(address)) kept.append(address);
  if (kept.isEmpty()) return std::nullopt;
  // Text order, not numeric: 2001:db8::10 comes before 2001:db8::9.
  return *std::min_element(kept.cbegin(), kept.cend(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
}
