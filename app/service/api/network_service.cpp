#include "service/api/network_service.h"

QCoro::Task<Result<Ipv6PingData>> NetworkService::pingIpv6(QString address) {
  // Built before the await: GCC 12 miscompiles initializer lists inside co_await expressions.
  CloudParams query{{QStringLiteral("ipv6"), address}, {QStringLiteral("port"), kClientSelectionPort}};
  const QJsonObject envelope = co_await getData(QStringLiteral("/network/ipv6/ping"), std::move(query));
  Result<Ipv6PingData> result = Result<Ipv6PingData>::fromJson(envelope, &Ipv6PingData::fromJson);
  co_return result;
}
