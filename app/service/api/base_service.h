// The one client of the cloud service. Every cloud service class derives from it and adds the calls of one
// area; a caller makes a fresh service object for each call. Every call completes with the service's
// envelope {"code", "message", "data"}: transport and HTTP failures become the local codes "9999" and "-1"
// with a ready two-line message, a failed connection is retried once, and the sign-in codes "0001" and
// "9992" start a sign-out through the session.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

#include "app_export.h"
#include "service/api/cloud_http_transport.h"
#include "service/api/cloud_service_context.h"

// Query parameters or form fields, sent in this order; every value goes as its text form.
using CloudParams = QList<std::pair<QString, QVariant>>;

class APP_EXPORT BaseService {
 public:
  static constexpr qint64 kRequestTimeoutMs = 60'000;
  static constexpr qint64 kNoPermissionTipsDelayMs = 300;

  explicit BaseService(CloudServiceContext context);
  virtual ~BaseService();
  BaseService(const BaseService&) = delete;
  BaseService& operator=(const BaseService&) = delete;

  // GET base URL + path with the query. `isRetry` is the client's own: callers pass false.
  QCoro::Task<QJsonObject> getData(QString path, std::optional<CloudParams> query = std::nullopt, bool isRetry = false);
  // POST base URL + path with the fields form-encoded.
  QCoro::Task<QJsonObject> postData(QString path, CloudParams body = {}, bool isRetry = false);
  // POST base URL + path with a JSON body. The text form keeps the caller's key order.
  QCoro::Task<QJsonObject> postJson(QString path, QByteArray jsonText, bool isRetry = false);
  QCoro::Task<QJsonObject> postJson(QString path, const QJsonObject& body, bool isRetry = false);

  // "version", "platform", "gid", "sid", "sessiontoken", all present, empty text included. Throws
  // AppStorageStateError before the settings store is open.
  CloudHttpHeaders getHeaders() const;
  // Starts signing the user out through the session; returns at once.
  void logout();

  const QString& baseUrl() const { return _context.baseUrl; }

 protected:
  const CloudServiceContext& context() const { return _context; }

 private:
  enum class Method { Get, PostForm, PostJson };
  struct Call {
    Method method;
    QString path;
    std::optional<CloudParams> params;
    QByteArray jsonText;
  };

  QCoro::Task<QJsonObject> send(Call call, bool isRetry);
  CloudHttpRequest buildRequest(const Call& call) const;
  QCoro::Task<QJsonObject> handleConnectionFailure(Call call, CloudHttpAnswer answer, bool isRetry);
  void reactToSignInCode(Method method, const QString& path, const QJsonObject& envelope);
  void scheduleNoPermissionTips();

  CloudServiceContext _context;
};
