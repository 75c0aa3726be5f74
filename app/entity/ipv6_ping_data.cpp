#include "entity/ipv6_ping_data.h"

#include <cmath>

#include "entity/json_record_reader.h"

Ipv6PingData Ipv6PingData::fromJson(const QJsonValue& json) {
  const JsonRecordReader reader(json, QStringLiteral("Ipv6PingData"));
  Ipv6PingData data;
  data.reachable = reader.requiredBool(QStringLiteral("reachable"));
  if (!reader.isAbsent(QStringLiteral("latencyMs"))) {
    data.latencyMs = static_cast<qint64>(std::llround(reader.requiredNumber(QStringLiteral("latencyMs"))));
  }
  data.error = reader.optionalString(QStringLiteral("error"));
  return data;
}
