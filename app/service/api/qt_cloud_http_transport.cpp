#include "service/api/qt_cloud_http_transport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcorosignal.h>

#include "service/api/cloud_failure_messages.h"
#include "utils/delete_later.h"
#include "utils/vexilo_http_overrides.h"

namespace {

QNetworkRequest networkRequestFor(const CloudHttpRequest& request) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  if (!request.contentType.isEmpty()) networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  // The client's own time-out runs on the app clock.
  networkRequest.setTransferTimeout(0);
  return networkRequest;
}

CloudHttpAnswer answerOf(QNetworkReply& reply, bool timedOut, qint64 timeoutMs) {
  CloudHttpAnswer answer;
  if (timedOut) {
    answer.failureKind = CloudConnectionFailureKind::Timeout;
    answer.statusText = QStringLiteral("timeout: no answer within %1 ms").arg(timeoutMs);
    return answer;
  }
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
    answer.status = status.toInt();
    answer.statusText = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply.readAll();
    return answer;
  }
  answer.failureKind = cloudConnectionFailureKindFromNetworkError(reply.error());
  answer.statusText = reply.errorString();
  return answer;
}

}  // namespace

QtCloudHttpTransport::QtCloudHttpTransport(std::shared_ptr<AppClock> clock) : _clock(std::move(clock)) {}

QtCloudHttpTransport::~QtCloudHttpTransport() = default;

QNetworkAccessManager& QtCloudHttpTransport::manager() {
  if (!_manager) _manager = VexiloHttpOverrides::createHttpClient();
  return *_manager;
}

QCoro::Task<CloudHttpAnswer> QtCloudHttpTransport::send(CloudHttpRequest request) {
  // Deleted from the event loop: the reply may still be inside one of its own signals.
  std::unique_ptr<QNetworkReply, DeleteLater> reply(
      manager().sendCustomRequest(networkRequestFor(request), request.method, request.body));
  bool timedOut = false;
  QNetworkReply* pending = reply.get();
  // Aborting finishes the reply at once; queued, so the finish reaches this coroutine from the event loop
  // and not from inside the clock's callback.
  std::unique_ptr<AppTimer> timeout;
  if (request.timeoutMs > 0) {
    timeout = _clock->singleShot(request.timeoutMs, [&timedOut, pending] {
      timedOut = true;
      QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection);
    });
  }
  if (!reply->isFinished()) co_await qCoro(pending, &QNetworkReply::finished);
  timeout.reset();
  co_return answerOf(*reply, timedOut, request.timeoutMs);
}
