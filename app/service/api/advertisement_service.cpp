#include "service/api/advertisement_service.h"

#include "service/api/cloud_result_codes.h"

QCoro::Task<std::optional<Advertisement>> AdvertisementService::getLatest() {
  const QJsonObject envelope = co_await getData(QStringLiteral("/advertisement/latest"));
  const QJsonValue data = envelope.value(QLatin1String("data"));
  if (envelope.value(QLatin1String("code")) != QLatin1String(cloud_result_codes::kSuccess) || !data.isObject()) {
    co_return std::nullopt;
  }
  Advertisement advert = Advertisement::fromJson(data.toObject());
  if (advert.imageUrl.isEmpty()) co_return std::nullopt;
  co_return advert;
}
