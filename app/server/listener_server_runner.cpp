/*
 * Binds the HTTP listener and then the WebSocket listener from one configuration, and keeps them
 * only when both succeeded. A start begins with a stop, so a restart finds its own ports released.
 */
#include "server/listener_server_runner.h"

#include "server/http/http_listener.h"

ListenerServerRunner::ListenerServerRunner(ListenerServerConfig config) : _config(std::move(config)) {}

ListenerServerRunner::~ListenerServerRunner() = default;

QCoro::Task<std::expected<RemoteServerBinding, QString>> ListenerServerRunner::start() {
  co_await stop();
  auto table = std::make_shared<const HttpRouteTable>(std::make_shared<const WebClientFolder>(_config.webFolder),
                                                      _config.hooks);
  auto http = HttpListener::bind(_config.address, _config.httpPort, HttpRouteTable::handler(table), _config.clock);
  if (!http) co_return std::unexpected(http.error());
  auto ws = WsListener::bind(_config.address, _config.wsPort, _config.ws, _config.clock, WsListener::kLimits,
                             _config.wsKeepAlive);
  if (!ws) co_return std::unexpected(ws.error());  // the HTTP listener bound a moment before closes with `http`
  // The members are set only after both binds, so a failed start leaves them null and a later stop
  // has nothing to close.
  _http = std::move(*http);
  _ws = std::move(*ws);
  const QString address = _config.address.toString();
  co_return RemoteServerBinding{_http->port(), address, _ws->port(), address};
}

QCoro::Task<> ListenerServerRunner::stop() {
  // Guarded by _ws, so the owner is not called by the stop that opens a first start.
  if (_ws && _config.releaseConnections) _config.releaseConnections();
  if (_http) _http->close();
  if (_ws) _ws->close();
  _http.reset();
  _ws.reset();
  co_return;
}
