/*
 * Implements the HEAD and streamed GET of the model downloads on Qt's network replies. Both
 * requests report an outcome as soon as an HTTP status exists, even an error status such as 404;
 * they fail only when the server gave no status. For a GET, the open reply then passes to
 * QtHttpGetReply, whose nextChunk() hands out the bytes and sleeps on ReplyActivity while there
 * are none.
 */
#include "service/ai_model/qt_model_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "utils/vexilo_http_overrides.h"

#include <array>
#include <coroutine>
#include <optional>

namespace {

// When this much is buffered Qt stops reading from the network until nextChunk() empties the
// buffer, so a slow consumer slows the transfer.
constexpr qint64 kReadBufferBytes = 1 << 20;

// None until the headers are in, and for good when the request failed before an answer; get()
// relies on both.
std::optional<int> statusOf(const QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return std::nullopt;
  return status.toInt();
}

// A header that is not a number is treated like a missing one.
std::optional<qint64> contentLengthOf(const QNetworkReply& reply) {
  if (!reply.hasRawHeader("Content-Length")) return std::nullopt;
  bool ok = false;
  const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(length) : std::nullopt;
}

}  // namespace

// Named, not anonymous: the request coroutines' frames hold the reply and its awaiter (GCC's
// -Wsubobject-linkage in unity batches).
namespace qt_model_http_detail {

// Ends a transfer that is still running before the reply is let go, so leaving a body half read
// does not keep downloading it.
struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const {
    reply->abort();
    reply->deleteLater();  // it may be inside one of its own signals
  }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Resumes when the reply has something new: headers, body bytes, or its end.
class ReplyActivity {
 public:
  explicit ReplyActivity(QNetworkReply& reply) : _reply(reply) {}

  // A finished reply sends no further signal, so waiting on one would never end.
  bool await_ready() const { return _reply.isFinished() || _reply.bytesAvailable() > 0; }
  void await_suspend(std::coroutine_handle<> waiting) {
    const auto resume = [this, waiting] {
      // The connections go before the resume: the coroutine may run on and destroy this awaiter
      // inside that call, and a second signal must not resume it again. Nothing may touch the
      // awaiter after resume().
      for (const QMetaObject::Connection& connection : _connections) QObject::disconnect(connection);
      waiting.resume();
    };
    _connections = {QObject::connect(&_reply, &QNetworkReply::metaDataChanged, resume),
                    QObject::connect(&_reply, &QNetworkReply::readyRead, resume),
                    QObject::connect(&_reply, &QNetworkReply::finished, resume)};
  }
  void await_resume() const {}

 private:
  QNetworkReply& _reply;
  std::array<QMetaObject::Connection, 3> _connections;
};

class QtHttpGetReply final : public HttpGetReply {
 public:
  QtHttpGetReply(ReplyPtr reply, int status) : _reply(std::move(reply)), _status(status) {}

  int status() const override { return _status; }
  std::optional<qint64> contentLength() const override { return contentLengthOf(*_reply); }

  QCoro::Task<HttpOutcome<HttpBodyChunk>> nextChunk() override {
    while (true) {
      // Bytes are tested before the end because a finished reply can still hold the last of the
      // body. An error is thus reported only after the bytes that did arrive.
      if (_reply->bytesAvailable() > 0) co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{_reply->readAll()}, {}};
      if (_reply->isFinished()) {
        if (_reply->error() != QNetworkReply::NoError) co_return HttpOutcome<HttpBodyChunk>::failure(_reply->errorString());
        co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{{}, true}, {}};
      }
      // A wake-up may bring only headers and no bytes, hence the loop.
      co_await ReplyActivity(*_reply);
    }
  }

 private:
  ReplyPtr _reply;
  int _status;
};

}  // namespace qt_model_http_detail

// Built through the process-wide HTTP settings, like every client of the app.
QtModelHttpClient::QtModelHttpClient() : _network(VexiloHttpOverrides::createHttpClient()) {}

QtModelHttpClient::~QtModelHttpClient() = default;

QCoro::Task<HttpOutcome<HttpHeadReply>> QtModelHttpClient::head(QString url) {
  qt_model_http_detail::ReplyPtr reply(_network->head(QNetworkRequest(QUrl(url))));
  co_await reply.get();
  const std::optional<int> status = statusOf(*reply);
  // The status decides, not reply->error(), which Qt also sets for answers like 404; the caller
  // gets to judge those itself.
  if (!status) co_return HttpOutcome<HttpHeadReply>::failure(reply->errorString());
  co_return HttpOutcome<HttpHeadReply>{HttpHeadReply{*status, contentLengthOf(*reply)}, {}};
}

QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> QtModelHttpClient::get(QString url) {
  qt_model_http_detail::ReplyPtr reply(_network->get(QNetworkRequest(QUrl(url))));
  reply->setReadBufferSize(kReadBufferBytes);  // the body goes to disk as it arrives, never whole into memory
  while (!statusOf(*reply) && !reply->isFinished()) co_await qt_model_http_detail::ReplyActivity(*reply);
  // The loop also ends on a reply that finished without a status, such as a refused connection, so
  // it is checked again.
  const std::optional<int> status = statusOf(*reply);
  if (!status) co_return HttpOutcome<std::unique_ptr<HttpGetReply>>::failure(reply->errorString());
  // Ownership moves into the result, which keeps the transfer alive after this coroutine ends; on
  // the failure path the local pointer disposes of the reply.
  co_return HttpOutcome<std::unique_ptr<HttpGetReply>>{
      std::make_unique<qt_model_http_detail::QtHttpGetReply>(std::move(reply), *status), {}};
}
