/*
 * Turns route coroutines into server handlers: a handler queues its request to this object's
 * thread, a kept task awaits the route there, and the answer goes out through the request's
 * respond callback. A route that throws answers 500, and a 403 for a peer the limiter is refusing
 * becomes 429.
 */
#include "pick_photo/service/pp_http_hooks.h"

#include <QDebug>

#include <exception>

#include "pick_photo/service/pp_work_gate.h"

PpHttpHooks::PpHttpHooks(AppDatabase& database, PpPickThumbSeams thumbSeams, PpDeliverySeams deliverySeams,
                         std::unique_ptr<PpWorkGate> engineCalls, std::shared_ptr<AppClock> clock, QObject* parent)
    : QObject(parent),
      _engineCalls(std::move(engineCalls)),
      _thumb(database, std::move(thumbSeams), *_engineCalls),
      _delivery(database, std::move(deliverySeams), *_engineCalls, _fileWork),
      _badTokens(std::move(clock)) {}

// Defined here because destroying the unique_ptr needs the complete PpWorkGate, which the header
// only declares.
PpHttpHooks::~PpHttpHooks() = default;

HttpHandler PpHttpHooks::handlerFor(Route route) {
  return [this, route = std::move(route)](HttpRequestView request, HttpRespond respond) {
    QMetaObject::invokeMethod(
        this,
        [this, route, request = std::move(request), respond = std::move(respond)]() mutable {
          _tasks.keep(run(route, std::move(request), std::move(respond)));
        },
        Qt::QueuedConnection);
  };
}

QCoro::Task<> PpHttpHooks::run(Route route, HttpRequestView request, HttpRespond respond) {
  // Copied out first, because the request is moved into the route and the limiter needs the peer
  // afterwards.
  const QHostAddress peer = request.peer;
  HttpAnswer answer;
  try {
    answer = co_await route(std::move(request));
  } catch (const std::exception& error) {
    qWarning().noquote() << "[PickServer] 请求处理失败:" << error.what();
    answer = HttpAnswer::empty(500);
  }
  // Every 403 of these routes is a token that did not validate.
  if (answer.status == 403) {
    // Asked before this failure is recorded, so the failure counts only towards later answers.
    if (const std::int64_t refusedForMs = _badTokens.refusedForMs(peer); refusedForMs > 0) {
      answer = HttpAnswer::empty(429);
      answer.setHeader("Retry-After", QByteArray::number(PpBadTokenLimiter::retryAfterSeconds(refusedForMs)));
    }
    _badTokens.recordFailure(peer);
  }
  respond(std::move(answer));
}
