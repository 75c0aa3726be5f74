/*
 * Reads the latest version and the notes of a given version, reducing each Result to its payload.
 * The answer's code and message are dropped, so callers cannot tell a refusal without a payload
 * from an answer that has nothing to report.
 */
#include "service/api/version_service.h"

#include "entity/json_record_writing.h"
#include "service/api/result.h"

QCoro::Task<std::optional<Version>> VersionService::getLastVersion() {
  const QJsonObject envelope = co_await getData(QStringLiteral("/version/last"));
  Result<Version> result = Result<Version>::fromJson(envelope, &Version::fromJson);
  // A member is not moved implicitly on return, hence the explicit move.
  co_return std::move(result.data);
}

QCoro::Task<QList<VersionDetail>> VersionService::getVersionDetail(qint64 versionId) {
  // Built before the await: GCC 12 miscompiles initializer lists inside co_await expressions.
  CloudParams query{{QStringLiteral("versionId"), versionId}};
  const QJsonObject envelope = co_await getData(QStringLiteral("/version/detail"), std::move(query));
  Result<QList<VersionDetail>> result = Result<QList<VersionDetail>>::fromJson(
      envelope, [](const QJsonValue& data) { return readRecordList<VersionDetail>(data, QStringLiteral("VersionDetail 列表")); });
  co_return result.data.value_or(QList<VersionDetail>{});
}
