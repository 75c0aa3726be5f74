// The client selection tool's HTTP routes as hooks of the server's route table. The route table calls a
// hook on its network thread; the hook hands the request to the UI thread, where the route's coroutine
// runs against the repositories, and answers from there. A source that keeps sending bad tokens is
// answered 429 with Retry-After for a while where a route refuses its token (403); a valid token is served.
#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "pick_photo/service/pp_bad_token_limiter.h"
#include "pick_photo/service/pp_delivery_route.h"
#include "pick_photo/service/pp_file_work.h"
#include "pick_photo/service/pp_pick_thumb_route.h"
#include "server/http/http_exchange.h"
#include "utils/detached_tasks.h"

class PpWorkGate;

class APP_EXPORT PpHttpHooks : public QObject {
  Q_OBJECT

 public:
  using Route = std::function<QCoro::Task<HttpAnswer>(HttpRequestView)>;

  // Lives on the UI thread and must outlive the listeners that call its handlers.
  PpHttpHooks(AppDatabase& database, PpPickThumbSeams thumbSeams, PpDeliverySeams deliverySeams,
              std::unique_ptr<PpWorkGate> engineCalls, std::shared_ptr<AppClock> clock, QObject* parent = nullptr);
  ~PpHttpHooks() override;

  HttpHandler pickThumb() { return handlerFor([this](HttpRequestView request) { return _thumb.answer(std::move(request)); }); }
  HttpHandler deliverApi() {
    return handlerFor([this](HttpRequestView request) { return _delivery.answer(std::move(request)); });
  }

  // The answers still being made.
  int running() const { return _tasks.running(); }

 private:
  HttpHandler handlerFor(Route route);
  QCoro::Task<> run(Route route, HttpRequestView request, HttpRespond respond);

  std::unique_ptr<PpWorkGate> _engineCalls;
  PpFileWork _fileWork;
  PpPickThumbRoute _thumb;
  PpDeliveryRoute _delivery;
  PpBadTokenLimiter _badTokens;
  DetachedTasks _tasks;
};
