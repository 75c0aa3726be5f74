/*
 * Fills the server manager's callbacks with real sources: Qt's interface list, an environment
 * variable and two cloud services. A cloud callback starts a coroutine that builds its own
 * service, so calls share no service object.
 */
#include "server/server_system_seams.h"

#include <QNetworkInterface>

#include "service/api/network_service.h"
#include "service/api/system_config_service.h"

namespace {

// Free coroutines take their context by value: a coroutine lambda would read it from a closure that may go.
QCoro::Task<QMap<QString, QString>> fetchConfig(CloudServiceContext cloud) {
  // A local of the coroutine frame, so the service lives until the awaited request has finished.
  SystemConfigService service(std::move(cloud));
  co_return co_await service.getConfigMap(true);
}

QCoro::Task<Result<Ipv6PingData>> ping(CloudServiceContext cloud, QString address) {
  NetworkService service(std::move(cloud));
  co_return co_await service.pingIpv6(std::move(address));
}

}  // namespace

std::optional<QStringList> listInterfaceAddresses() {
  QStringList addresses;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      // Checked for each address too, because an interface that is not loopback commonly carries a
      // link-local address such as fe80::1.
      if (ip.isLoopback() || ip.isLinkLocal()) continue;
      addresses.append(ip.toString());
    }
  }
  return addresses;
}

ServerNetworkSeams systemServerSeams(CloudServiceContext cloud, std::function<void(QString)> showWarning) {
  ServerNetworkSeams seams;
  seams.listAddresses = listInterfaceAddresses;
  seams.addressOverride = []() -> std::optional<QString> {
    // Read at each call, not once at setup; unset, empty and blank values all mean no override.
    const QString named = qEnvironmentVariable("VEXILO_PICK_ADDRESS").trimmed();
    if (named.isEmpty()) return std::nullopt;
    return named;
  };
  seams.fetchSystemConfig = [cloud] { return fetchConfig(cloud); };
  seams.pingIpv6 = [cloud](QString address) { return ping(cloud, std::move(address)); };
  seams.showWarning = std::move(showWarning);
  return seams;
}
