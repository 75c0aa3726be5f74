#include "service/api/cloud_api_host.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

std::expected<QString, QString> parseCloudApiHost(const QString& value) {
  const QString trimmed = value.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (trimmed.isEmpty() || !url.isValid() || url.host().isEmpty()) {
    return std::unexpected(QStringLiteral("云服务地址无效：%1").arg(value));
  }
  if (!url.path(QUrl::FullyEncoded).remove(u'/').isEmpty() || url.hasQuery() || url.hasFragment() ||
      !url.userInfo().isEmpty()) {
    return std::unexpected(QStringLiteral("云服务地址只能是协议、主机和端口：%1").arg(value));
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") && !isLoopbackHost(url.host())) {
    return std::unexpected(QStringLiteral("云服务地址必须使用 https（http 仅限本机回环地址）：%1").arg(value));
  }
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
    return std::unexpected(QStringLiteral("云服务地址必须使用 https：%1").arg(value));
  }
  return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemovePath).toString(QUrl::FullyEncoded);
}

QString cloudApiHost() {
  const QString configured = qEnvironmentVariable(kCloudApiHostVariable);
  if (configured.isEmpty()) return QLatin1String(kDefaultCloudApiHost);
  const std::expected<QString, QString> host = parseCloudApiHost(configured);
  if (host) return *host;
  qWarning().noquote() << host.error();
  return QLatin1String(kDefaultCloudApiHost);
}
