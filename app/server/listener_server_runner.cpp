#include "server/listener_server_runner.h"

#include "server/http/http_listener.h"

ListenerServerRunner::ListenerServerRunner(ListenerServerConfig config) : _config(std::move(config)) {}

ListenerServerRunner::~ListenerServerRunner() = default;

QCoro::Task<std::expected<RemoteServerBinding, QString>> ListenerServerRunner::start() {
  _http.reset();
  auto table = std::make_shared<const HttpRouteTable>(std::make_shared<const WebClientFolder>(_config.webFolder),
                                                      _config.hooks);
  auto http = HttpListener::bind(_config.address, _config.httpPort, HttpRouteTable::handler(table), _config.clock);
  if (!http) co_return std::unexpected(http.error());
  _http = std::move(*http);
  const QString address = _config.address.toString();
  co_return RemoteServerBinding{_http->port(), address, _config.wsPort, address};
}

QCoro::Task<> ListenerServerRunner::stop() {
  if (_http) _http->close();
  _http.reset();
  co_return;
}
