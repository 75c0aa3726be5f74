#include "service/ai_image/ai_image_http_exchange.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "service/api/cloud_failure_messages.h"
#include "utils/app_clock.h"
#include "utils/delete_later.h"

namespace {

QString keyWordsOf(CloudConnectionFailureKind kind) {
  switch (kind) {
    case CloudConnectionFailureKind::Timeout: return QStringLiteral("timeout");
    case CloudConnectionFailureKind::SecureConnection: return QStringLiteral("handshake failed");
    case CloudConnectionFailureKind::HostNotFound: return QStringLiteral("failed host lookup");
    case CloudConnectionFailureKind::ConnectionRefused: return QStringLiteral("connection refused");
    case CloudConnectionFailureKind::NetworkUnreachable: return QStringLiteral("network is unreachable");
    case CloudConnectionFailureKind::ConnectionReset: return QStringLiteral("connection reset");
    default: return {};
  }
}

}  // namespace

// Named, not anonymous: the coroutine's frame holds it (GCC's -Wsubobject-linkage in unity batches).
namespace ai_image_exchange_detail {

// The phase timers of one exchange; a time-out aborts the reply from the event loop.
class AiImageExchangeTimer {
 public:
  AiImageExchangeTimer(AppClock& clock, QNetworkReply* reply, AiImageHttpTimeouts timeouts)
      : _clock(clock), _reply(reply), _timeouts(timeouts) {
    arm(_timeouts.beforeUploadMs);
  }

  void onUploadProgress(qint64 sent, qint64 total) {
    if (_timeouts.uploadMs <= 0) return;
    if (_phase == 0 && sent > 0) {
      _phase = 1;
      arm(_timeouts.uploadMs);
    }
    if (_phase == 1 && total > 0 && sent >= total) {
      _phase = 2;
      arm(_timeouts.answerMs);
    }
  }

  bool timedOut() const { return _timedOut; }
  void stop() { _timer.reset(); }

 private:
  void arm(qint64 delayMs) {
    QNetworkReply* reply = _reply;
    _timer = _clock.singleShot(delayMs, [this, reply] {
      _timedOut = true;
      QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
  }

  AppClock& _clock;
  QNetworkReply* _reply;
  AiImageHttpTimeouts _timeouts;
  int _phase = 0;
  bool _timedOut = false;
  std::unique_ptr<AppTimer> _timer;
};

// Taken in slices with the event loop running between them: one readAll of a large answer (tens of
// megabytes) would hold the interface for as long as the copy takes. The turn of the loop is a yield, not a
// wait, so it does not go through the app clock.
QCoro::Task<QByteArray> readAnswerInSlices(QNetworkReply& reply) {
  constexpr qint64 kSliceBytes = 1 << 20;
  QByteArray body(reply.bytesAvailable(), Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < body.size()) {
    const qint64 read = reply.read(body.data() + filled, std::min<qint64>(kSliceBytes, body.size() - filled));
    if (read <= 0) break;
    filled += read;
    if (filled < body.size()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }
  body.truncate(filled);
  co_return body;
}

}  // namespace ai_image_exchange_detail

QString aiImageTransportFailureText(int networkError, const QString& description) {
  const std::optional<CloudConnectionFailureKind> kind =
      cloudConnectionFailureKindFromNetworkError(static_cast<QNetworkReply::NetworkError>(networkError));
  const QString words = kind ? keyWordsOf(*kind) : QString();
  return words.isEmpty() ? description : words + QStringLiteral(": ") + description;
}

QCoro::Task<AiImageHttpAnswer> postAiImageRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                                  std::variant<QByteArray, QHttpMultiPart*> body, AppClock& clock,
                                                  AiImageHttpTimeouts timeouts) {
  // Our own timers decide.
  request.setTransferTimeout(0);
  QNetworkReply* sent = nullptr;
  if (QHttpMultiPart** multipart = std::get_if<QHttpMultiPart*>(&body)) {
    sent = manager.post(request, *multipart);
    (*multipart)->setParent(sent);
  } else {
    sent = manager.post(request, std::get<QByteArray>(body));
  }
  // Deleted from the event loop: the reply may still be inside one of its own signals.
  std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);
  ai_image_exchange_detail::AiImageExchangeTimer timer(clock, sent, timeouts);
  const QMetaObject::Connection progress =
      QObject::connect(sent, &QNetworkReply::uploadProgress, sent,
                       [&timer](qint64 bytesSent, qint64 total) { timer.onUploadProgress(bytesSent, total); });
  if (!sent->isFinished()) co_await qCoro(sent, &QNetworkReply::finished);
  QObject::disconnect(progress);
  timer.stop();
  AiImageHttpAnswer answer;
  if (timer.timedOut()) {
    answer.failure = QStringLiteral("timeout: no answer in time");
    co_return answer;
  }
  // A connection lost in the middle of the answer is a transport failure even when a status came first.
  const bool connectionLost = sent->error() > QNetworkReply::NoError && sent->error() < QNetworkReply::ProxyConnectionRefusedError;
  const QVariant status = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && !connectionLost) {
    answer.status = status.toInt();
    QCoro::Task<QByteArray> reading = ai_image_exchange_detail::readAnswerInSlices(*sent);
    answer.body = co_await reading;
    co_return answer;
  }
  answer.failure = aiImageTransportFailureText(sent->error(), sent->errorString());
  co_return answer;
}

QString aiImageBodyPreview(const QString& text) {
  if (text.size() <= 160) return text;
  return text.left(160) + QStringLiteral("…");
}

AiImageResponseBody aiImageAnswerBody(const QByteArray& body) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError) return QString::fromUtf8(body);
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

AiImageErrorBody aiImageErrorBodyOf(const QByteArray& body) {
  const AiImageResponseBody decoded = aiImageAnswerBody(body);
  if (const auto* json = std::get_if<QJsonValue>(&decoded)) return *json;
  return QString::fromUtf8(body);
}
