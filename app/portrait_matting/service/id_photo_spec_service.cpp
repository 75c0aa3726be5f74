/*
 * Fetches the specifications from the cloud service and keeps the first usable configuration for
 * later calls. The service makes one request and reduces an error reply, missing data and a list
 * with nothing selectable to an empty result. The store wraps a replaceable fetch function, adds
 * logging and caches successes only, so a failed load is tried again at the next call.
 */
#include "portrait_matting/service/id_photo_spec_service.h"

#include <QDebug>

#include "entity/json_record_reader.h"
#include "service/api/result.h"

QCoro::Task<std::optional<IdPhotoSpecsConfig>> IdPhotoSpecService::fetchConfig() {
  auto getting = getData(QStringLiteral("/id/photo/spec/list"));
  const QJsonObject envelope = co_await getting;
  // The data is passed through unconverted, as parseConfigPayload() works on the raw JSON.
  const Result<QJsonValue> result = Result<QJsonValue>::fromJson(envelope, [](const QJsonValue& data) { return data; });
  if (!result.isSuccess()) {
    qDebug().noquote() << QStringLiteral("[IdPhotoSpecs] 接口错误: %1 %2").arg(result.code, result.message);
    co_return std::nullopt;
  }
  if (!result.data) co_return std::nullopt;
  IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(*result.data);
  if (config.selectableSpecs().isEmpty()) co_return std::nullopt;
  co_return config;
}

namespace {

// A coroutine of its own, so that the call holds its context rather than a lambda's captures.
QCoro::Task<std::optional<IdPhotoSpecsConfig>> fetchFrom(CloudServiceContext context) {
  // The service lives in this coroutine's frame and so outlasts the request it is awaiting.
  IdPhotoSpecService service(std::move(context));
  auto fetching = service.fetchConfig();
  co_return co_await fetching;
}

}  // namespace

// The context stays in the stored function, and each fetch works on its own copy.
PmIdPhotoSpecsStore::PmIdPhotoSpecsStore(CloudServiceContext context, Log log)
    : PmIdPhotoSpecsStore([context = std::move(context)] { return fetchFrom(context); }, std::move(log)) {}

PmIdPhotoSpecsStore::PmIdPhotoSpecsStore(Fetch fetch, Log log) : _fetch(std::move(fetch)), _log(std::move(log)) {
  if (!_log) _log = [](const QString& line) { qDebug().noquote() << line; };
}

QCoro::Task<std::optional<IdPhotoSpecsConfig>> PmIdPhotoSpecsStore::load() {
  if (_cached) {
    std::optional<IdPhotoSpecsConfig> kept = _cached;
    co_return kept;
  }
  std::optional<IdPhotoSpecsConfig> config;
  // An exception derived from std::exception becomes a log line and an empty result; anything else
  // reaches the awaiting caller.
  try {
    auto fetching = _fetch();
    config = co_await fetching;
  } catch (const std::exception& error) {
    _log(QStringLiteral("[IdPhotoSpecs] API 加载失败: %1\n").arg(QString::fromUtf8(error.what())));
    co_return std::nullopt;
  }
  // Checked here as well, because a fetch function supplied from outside may return a
  // configuration with nothing selectable, which must not be cached.
  if (!config || config->selectableSpecs().isEmpty()) {
    _log(QStringLiteral("[IdPhotoSpecs] 接口未返回可用规格数据"));
    co_return std::nullopt;
  }
  _cached = config;
  co_return config;
}
