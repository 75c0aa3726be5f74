#include "service/api/base_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUrl>

#include "data/app_storage.h"
#include "entity/json_record_reader.h"
#include "service/api/cloud_failure_messages.h"
#include "service/api/cloud_result_codes.h"
#include "utils/app_key_value_store.h"

namespace {

constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
constexpr char kJsonContentType[] = "application/json; charset=utf-8";

// Every value as its text form, percent-encoded ("+" included, so no server reads it as a blank).
QByteArray encodeParams(const CloudParams& params) {
  QByteArray encoded;
  for (const auto& [name, value] : params) {
    if (!encoded.isEmpty()) encoded += '&';
    encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value.toString());
  }
  return encoded;
}

QJsonObject localFailure(const char* code, const QString& message) {
  return QJsonObject{{QStringLiteral("code"), QLatin1String(code)}, {QStringLiteral("message"), message}};
}

QString storeText(const char* key) {
  const std::optional<QJsonValue> value = appStorage().read(QLatin1String(key));
  return value ? jsonValueText(*value) : QString();
}

QCoro::Task<> showNoPermissionTipsLater(std::shared_ptr<AppClock> clock, std::shared_ptr<CloudSession> session) {
  co_await clock->sleepFor(BaseService::kNoPermissionTipsDelayMs);
  session->showNoPermissionTips();
}

}  // namespace

BaseService::BaseService(CloudServiceContext context) : _context(std::move(context)) {}

BaseService::~BaseService() = default;

QCoro::Task<QJsonObject> BaseService::getData(QString path, std::optional<CloudParams> query, bool isRetry) {
  // The call is a named local: GCC 12 destroys aggregate temporaries inside co_await expressions twice.
  Call call{Method::Get, std::move(path), std::move(query), {}};
  co_return co_await send(std::move(call), isRetry);
}

QCoro::Task<QJsonObject> BaseService::postData(QString path, CloudParams body, bool isRetry) {
  Call call{Method::PostForm, std::move(path), std::move(body), {}};
  co_return co_await send(std::move(call), isRetry);
}

QCoro::Task<QJsonObject> BaseService::postJson(QString path, QByteArray jsonText, bool isRetry) {
  Call call{Method::PostJson, std::move(path), std::nullopt, std::move(jsonText)};
  co_return co_await send(std::move(call), isRetry);
}

QCoro::Task<QJsonObject> BaseService::postJson(QString path, const QJsonObject& body, bool isRetry) {
  return postJson(std::move(path), QJsonDocument(body).toJson(QJsonDocument::Compact), isRetry);
}

CloudHttpHeaders BaseService::getHeaders() const {
  const QString version = storeText(app_storage_keys::kVersion);
  const QString platform = storeText(app_storage_keys::kPlatform);
  const CloudIdentity identity = _context.session->storedIdentity();
  return {
      {"version", version.toUtf8()},
      {"platform", platform.toUtf8()},
      {"gid", identity.gid.toUtf8()},
      {"sid", identity.sid.toUtf8()},
      {"sessiontoken", identity.sessionToken.toUtf8()},
  };
}

void BaseService::logout() { _context.session->logout(); }

CloudHttpRequest BaseService::buildRequest(const Call& call) const {
  CloudHttpRequest request;
  request.timeoutMs = kRequestTimeoutMs;
  request.headers = getHeaders();
  QUrl url(_context.baseUrl + call.path);
  switch (call.method) {
    case Method::Get:
      request.method = "GET";
      if (call.params && !call.params->isEmpty()) url.setQuery(QString::fromLatin1(encodeParams(*call.params)), QUrl::StrictMode);
      break;
    case Method::PostForm:
      request.method = "POST";
      request.contentType = kFormContentType;
      request.body = encodeParams(call.params.value_or(CloudParams{}));
      break;
    case Method::PostJson:
      request.method = "POST";
      request.contentType = kJsonContentType;
      request.body = call.jsonText;
      break;
  }
  request.url = url;
  return request;
}

QCoro::Task<QJsonObject> BaseService::send(Call call, bool isRetry) {
  CloudHttpRequest request = buildRequest(call);
  // Held here so the transport outlives the request even if every service object goes first.
  const std::shared_ptr<CloudHttpTransport> transport = _context.transport;
  CloudHttpAnswer answer = co_await transport->send(std::move(request));
  if (!answer.status || *answer.status != 200) {
    co_return co_await handleConnectionFailure(std::move(call), std::move(answer), isRetry);
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
  if (!document.isObject()) {
    qDebug().noquote() << QStringLiteral("API应答无法解析 ") + call.path;
    co_return localFailure(cloud_result_codes::kHttpFailure, QStringLiteral("服务返回的数据无法识别\n请稍后重试"));
  }
  QJsonObject envelope = document.object();
  reactToSignInCode(call.method, call.path, envelope);
  co_return envelope;
}

QCoro::Task<QJsonObject> BaseService::handleConnectionFailure(Call call, CloudHttpAnswer answer, bool isRetry) {
  if (!isCloudConnectionFailure(answer)) {
    co_return localFailure(cloud_result_codes::kHttpFailure, cloudHttpFailureMessage(*answer.status));
  }
  if (!isRetry) co_return co_await send(std::move(call), true);
  const QString status = answer.status ? QString::number(*answer.status) : QStringLiteral("null");
  qDebug().noquote() << QStringLiteral("API连接失败 ") + call.path + QStringLiteral(" status=") + status + u' ' +
                            answer.statusText;
  co_return localFailure(cloud_result_codes::kConnectionFailure, cloudConnectionFailureMessage(answer));
}

void BaseService::reactToSignInCode(Method method, const QString& path, const QJsonObject& envelope) {
  const QString code = envelope.value(QLatin1String("code")).toString();
  const bool notSignedIn = code == QLatin1String(cloud_result_codes::kNotSignedIn);
  const bool noPermission = code == QLatin1String(cloud_result_codes::kNoPermission);
  if (!notSignedIn && !noPermission) return;
  const QString methodLabel = method == Method::Get        ? QStringLiteral("GET")
                              : method == Method::PostForm ? QStringLiteral("POST")
                                                           : QStringLiteral("POST JSON");
  const QString reason = notSignedIn ? QStringLiteral("未登录") : QStringLiteral("无权限");
  qDebug().noquote() << reason + u'(' + methodLabel + QStringLiteral(")：") + path;
  if (notSignedIn) {
    logout();
  } else if (method == Method::Get) {
    logout();
    scheduleNoPermissionTips();
  }
}

void BaseService::scheduleNoPermissionTips() { showNoPermissionTipsLater(_context.clock, _context.session); }
