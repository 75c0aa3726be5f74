// The system configuration: a flat map of texts that switches features and overrides hosts. Keys the app
// reads: "dn_host", "invite_enable", "seed_enable", "ipv6_enable", "ai_inpait_enable", "ai_inpait_vendors".
#pragma once

#include <QFuture>
#include <QMap>
#include <QString>

#include <optional>

#include "service/api/base_service.h"

using SystemConfigMap = QMap<QString, QString>;

class APP_EXPORT SystemConfigService : public BaseService {
 public:
  using BaseService::BaseService;

  // This object's map once it has one (unless `refresh`); while its request runs, that request's result;
  // else a new request. Empty when the service answers with another code or no list.
  QCoro::Task<SystemConfigMap> getConfigMap(bool refresh = false);

  // The map of a configuration list: the key from "configKey" else "config_key" (elements without one
  // skipped), the value from "configValue" else "config_value" else "", as text; a later key wins.
  static SystemConfigMap configMapFromList(const QJsonValue& data);

 private:
  QCoro::Task<SystemConfigMap> fetchConfigMap();

  std::optional<SystemConfigMap> _map;
  std::optional<QFuture<SystemConfigMap>> _running;
};
