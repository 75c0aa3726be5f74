#include "utils/vexilo_http_overrides.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

void VexiloHttpOverrides::install() {
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

std::unique_ptr<QNetworkAccessManager> VexiloHttpOverrides::createHttpClient() {
  auto client = std::make_unique<QNetworkAccessManager>();
  client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  return client;
}
