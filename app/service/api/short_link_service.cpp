/*
 * Asks the cloud service for a short id and builds the share URL from it. The two free functions
 * wrap the service class so that an empty URL, a refused request or a missing id gives back the
 * long URL. The second one first tries to answer from the caller's previous result, without a
 * request.
 */
#include "service/api/short_link_service.h"

#include "entity/json_record_reader.h"

namespace {

QString shortIdOf(const QJsonValue& data) {
  // toObject() gives an empty object for any other kind of value, so such a payload ends as ""
  // too.
  const QJsonValue shortId = data.toObject().value(QLatin1String("shortId"));
  return shortId.isUndefined() || shortId.isNull() ? QString() : jsonValueText(shortId);
}

}  // namespace

QCoro::Task<Result<QString>> ShortLinkService::create(QString longUrl) {
  // Built before the await: GCC 12 miscompiles initializer lists inside co_await expressions.
  const QJsonObject body{{QStringLiteral("url"), longUrl}};
  const QJsonObject envelope = co_await postJson(QStringLiteral("/s/"), body);
  Result<QString> result = Result<QString>::fromJson(envelope, &shortIdOf);
  co_return result;
}

QString ShortLinkService::urlForShortId(const QString& shortId) const {
  QString base = baseUrl();
  // Avoids a doubled slash: "host/" and "host" both give "host/s/ab1" for the id "ab1".
  if (base.endsWith(u'/')) base.chop(1);
  return base + QStringLiteral("/s/") + shortId;
}

QCoro::Task<QString> resolveRemoteShareUrl(CloudServiceContext context, QString longUrl) {
  if (longUrl.isEmpty()) co_return longUrl;
  ShortLinkService service(std::move(context));
  const Result<QString> result = co_await service.create(longUrl);
  const QString shortId = result.data.value_or(QString());
  // Both tests are needed, since a success code may come without a usable id.
  if (!result.isSuccess() || shortId.isEmpty()) co_return longUrl;
  co_return service.urlForShortId(shortId);
}

QCoro::Task<QString> resolveRemoteShareUrlIfUnchanged(CloudServiceContext context, QString longUrl,
                                                      QString previousLongUrl, std::optional<QString> previousShortUrl) {
  if (longUrl.isEmpty()) co_return longUrl;
  if (longUrl == previousLongUrl && previousShortUrl && !previousShortUrl->isEmpty()) co_return *previousShortUrl;
  co_return co_await resolveRemoteShareUrl(std::move(context), std::move(longUrl));
}
