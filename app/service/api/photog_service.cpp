#include "service/api/photog_service.h"

#include "service/api/result.h"

QCoro::Task<std::optional<Photog>> PhotogService::getInfo() {
  CloudParams emptyQuery;
  const QJsonObject envelope = co_await getData(QStringLiteral("/photog/info"), std::move(emptyQuery));
  // A failure's payload is never read: every failure gives none.
  const Result<QJsonValue> result = Result<QJsonValue>::fromJson(envelope, [](const QJsonValue& data) { return data; });
  if (!result.isSuccess() || !result.data) co_return std::nullopt;
  co_return Photog::fromJson(*result.data);
}
