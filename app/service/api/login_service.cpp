/*
 * Builds the request for each sign-in step, awaits its JSON envelope and turns that into a typed
 * Result. A refusal by the service comes back as a code inside the Result, so callers check
 * isSuccess() before relying on the payload. Result::fromJson reads "data" whatever the code says,
 * so a malformed payload throws even in a refused answer. Text parameters are taken by value
 * because the coroutine frame has to own them while a request is pending.
 */
#include "service/api/login_service.h"

#include "entity/json_record_writing.h"

namespace {

// Fields in the order given, then the calling code unless it is the default.
CloudParams withPrefix(CloudParams fields, const QString& prefix) {
  // The comparison is exact: "86" adds nothing, "852" adds the field last, and an empty prefix is
  // sent as empty text.
  if (prefix != QLatin1String(kDefaultMobileNumPrefix)) fields.append({QStringLiteral("mobileNumPrefix"), prefix});
  return fields;
}

// Called only when "data" is present and not null; otherwise the Result holds no account.
Photog readPhotog(const QJsonValue& data) { return Photog::fromJson(data); }

}  // namespace

// GCC 12 mishandles temporaries inside a co_await expression (aggregates are destroyed twice): each
// request is made in a statement of its own, and only the task is awaited.
QCoro::Task<Result<QList<MobileNumPrefix>>> LoginService::getMobileNumPrefixList() {
  QCoro::Task<QJsonObject> request = getData(QStringLiteral("/login/prefix/list"), CloudParams{});
  const QJsonObject envelope = co_await request;
  Result<QList<MobileNumPrefix>> result = Result<QList<MobileNumPrefix>>::fromJson(envelope, [](const QJsonValue& data) {
    return readRecordList<MobileNumPrefix>(data, QStringLiteral("MobileNumPrefix 列表"));
  });
  // Applies to refused answers too, so an empty list alone does not show that the call succeeded.
  if (!result.data) result.data.emplace();
  co_return result;
}

// Only the code and message matter here: resultWithoutPayload drops "data", yet still throws when
// the envelope's "code" is not text.
QCoro::Task<Result<NoPayload>> LoginService::getCode(QString mobileNum, QString prefix) {
  QCoro::Task<QJsonObject> request =
      postData(QStringLiteral("/login/code/get"), withPrefix({{QStringLiteral("mobileNum"), mobileNum}}, prefix));
  co_return resultWithoutPayload(co_await request);
}

QCoro::Task<Result<NoPayload>> LoginService::getStaffCode(QString mobileNum, QString prefix) {
  QCoro::Task<QJsonObject> request =
      postData(QStringLiteral("/login/staff/code/get"), withPrefix({{QStringLiteral("mobileNum"), mobileNum}}, prefix));
  co_return resultWithoutPayload(co_await request);
}

QCoro::Task<Result<Photog>> LoginService::loginByCode(QString mobileNum, QString code, QString prefix) {
  QCoro::Task<QJsonObject> request = postData(
      QStringLiteral("/login/code/v2"),
      withPrefix({{QStringLiteral("mobileNum"), mobileNum}, {QStringLiteral("code"), code}}, prefix));
  co_return Result<Photog>::fromJson(co_await request, readPhotog);
}

// Unlike getMobileNumPrefixList, this leaves the payload unset when "data" is missing, so callers
// must test for it before use.
QCoro::Task<Result<QList<PhotogSimple>>> LoginService::getPhotogByStaff(QString mobileNum, QString code, QString prefix) {
  QCoro::Task<QJsonObject> request = postData(
      QStringLiteral("/login/list"),
      withPrefix({{QStringLiteral("mobileNum"), mobileNum}, {QStringLiteral("code"), code}}, prefix));
  const QJsonObject envelope = co_await request;
  co_return Result<QList<PhotogSimple>>::fromJson(envelope, [](const QJsonValue& data) {
    return readRecordList<PhotogSimple>(data, QStringLiteral("PhotogSimple 列表"));
  });
}

// The chosen account travels as "gid", next to the same number and code fields that
// getPhotogByStaff sends.
QCoro::Task<Result<Photog>> LoginService::loginStaffByCode(qint64 photogId, QString mobileNum, QString code,
                                                           QString prefix) {
  QCoro::Task<QJsonObject> request = postData(QStringLiteral("/login/staff/code"),
                                              withPrefix({{QStringLiteral("gid"), photogId},
                                                          {QStringLiteral("mobileNum"), mobileNum},
                                                          {QStringLiteral("code"), code}},
                                                         prefix));
  co_return Result<Photog>::fromJson(co_await request, readPhotog);
}
