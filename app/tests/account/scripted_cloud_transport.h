// An HTTP transport for cloud tests: it keeps every request and answers each path from its script, in
// order, with a 200 envelope; a path without script answers {"code": "0000"}. An answer can be held back
// until the test releases it.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QUrlQuery>

#include <coroutine>
#include <functional>
#include <vector>

#include "service/api/cloud_http_transport.h"
#include "support/answer_gate.h"

class ScriptedCloudTransport final : public CloudHttpTransport {
 public:
  AnswerGate gate;

  // The next request to the path gets this envelope.
  void answer(const QString& path, const QJsonObject& envelope) { _scripts[path].append(envelope); }
  void answerSuccess(const QString& path, const QJsonValue& data = QJsonValue::Null) {
    answer(path, QJsonObject{{QStringLiteral("code"), QStringLiteral("0000")},
                             {QStringLiteral("message"), QStringLiteral("成功")},
                             {QStringLiteral("data"), data}});
  }
  void answerFailure(const QString& path, const QString& code, const QString& message) {
    answer(path, QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
  }

  QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) override {
    const QString path = request.url.path();
    requests.append(request);
    co_await gate.pass();
    QJsonObject envelope{{QStringLiteral("code"), QStringLiteral("0000")}};
    if (!_scripts[path].isEmpty()) envelope = _scripts[path].takeFirst();
    co_return CloudHttpAnswer{200, QStringLiteral("OK"), std::nullopt, QJsonDocument(envelope).toJson()};
  }

  QList<CloudHttpRequest> requestsTo(const QString& path) const {
    QList<CloudHttpRequest> matching;
    for (const CloudHttpRequest& request : requests)
      if (request.url.path() == path) matching.append(request);
    return matching;
  }

  // The form fields of a request body, in order.
  static QList<std::pair<QString, QString>> formFields(const CloudHttpRequest& request) {
    return QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded);
  }
  static QByteArray header(const CloudHttpRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers)
      if (key == name) return value;
    return {};
  }

  QList<CloudHttpRequest> requests;

 private:
  QMap<QString, QList<QJsonObject>> _scripts;
};
