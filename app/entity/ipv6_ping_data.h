// The answer of the IPv6 reachability test of the client-selection server.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT Ipv6PingData {
  bool reachable = false;
  std::optional<qint64> latencyMs;  // rounded
  std::optional<QString> error;

  // "reachable" is a required flag; "latencyMs" a number or null; "error" text or null. Throws
  // JsonRecordError.
  static Ipv6PingData fromJson(const QJsonValue& json);
};
