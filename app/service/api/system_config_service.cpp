/*
 * Fetches the configuration list, flattens it into a text map and keeps that map for later calls.
 * Callers that arrive during a request share its future instead of sending another. All of this
 * state belongs to one service object, so separate objects do not share a map or a request.
 */
#include "service/api/system_config_service.h"

#include <QJsonArray>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <exception>

#include "entity/json_record_reader.h"
#include "service/api/cloud_result_codes.h"

namespace {

bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

QJsonValue eitherSpelling(const QJsonObject& element, const char* camel, const char* snake) {
  // Only a missing or null value falls through to the second spelling: an empty "configKey" wins
  // over a filled "config_key", and the element is then skipped.
  const QJsonValue value = element.value(QLatin1String(camel));
  return isAbsent(value) ? element.value(QLatin1String(snake)) : value;
}

}  // namespace

SystemConfigMap SystemConfigService::configMapFromList(const QJsonValue& data) {
  SystemConfigMap map;
  for (const QJsonValue& entry : data.toArray()) {
    if (!entry.isObject()) continue;
    const QJsonObject element = entry.toObject();
    const QJsonValue key = eitherSpelling(element, "configKey", "config_key");
    if (isAbsent(key) || jsonValueText(key).isEmpty()) continue;
    const QJsonValue value = eitherSpelling(element, "configValue", "config_value");
    map.insert(jsonValueText(key), isAbsent(value) ? QString() : jsonValueText(value));
  }
  return map;
}

QCoro::Task<SystemConfigMap> SystemConfigService::fetchConfigMap() {
  const QJsonObject envelope = co_await getData(QStringLiteral("/system/config/list"));
  const QJsonValue data = envelope.value(QLatin1String("data"));
  if (envelope.value(QLatin1String("code")) != QLatin1String(cloud_result_codes::kSuccess) || !data.isArray()) {
    co_return SystemConfigMap{};
  }
  co_return configMapFromList(data);
}

QCoro::Task<SystemConfigMap> SystemConfigService::getConfigMap(bool refresh) {
  if (!refresh && _map) co_return SystemConfigMap(*_map);
  // Tested after the stored map, so a refresh also joins a request already under way.
  if (_running) {
    // A copy of the future, because the running call clears _running when it ends.
    QFuture<SystemConfigMap> running = *_running;
    co_return co_await running;
  }
  QPromise<SystemConfigMap> promise;
  promise.start();
  _running = promise.future();
  try {
    SystemConfigMap map = co_await fetchConfigMap();
    // An empty map is stored as well and answers later calls until a refresh.
    _map = map;
    promise.addResult(map);
    promise.finish();
    _running.reset();
    co_return map;
  } catch (const std::exception&) {
    // Hands the same failure to the waiting callers; _map keeps its former value.
    promise.setException(std::current_exception());
    promise.finish();
    _running.reset();
    throw;
  }
}
