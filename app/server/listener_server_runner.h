// The servers of remote picking on the listeners: HTTP with the route table over the web client folder
// (indexed at each start), and WebSocket with the handlers of its owner. Address and ports are values, so tests bind [::1] on free ports.
#pragma once

#include <QHostAddress>

#include <functional>
#include <memory>

#include "app_export.h"
#include "server/http/http_route_table.h"
#include "server/http/server_clock.h"
#include "server/server.h"
#include "server/ws/ws_listener.h"

class HttpListener;

struct APP_EXPORT ListenerServerConfig {
  QHostAddress address{QStringLiteral("::")};
  quint16 httpPort = 9876;
  quint16 wsPort = 9875;
  QString webFolder;
  HttpRouteHooks hooks;
  // None accepting a path: every upgrade is answered 404.
  WsHandlers ws;
  // Called on stopping, before the listeners close: the owner of the WebSocket connections lets go of them.
  std::function<void()> releaseConnections;
  std::shared_ptr<const ServerClock> clock = steadyServerClock();
  WsKeepAlive wsKeepAlive;
};

class APP_EXPORT ListenerServerRunner final : public RemoteServerRunner {
 public:
  explicit ListenerServerRunner(ListenerServerConfig config);
  ~ListenerServerRunner() override;

  QCoro::Task<std::expected<RemoteServerBinding, QString>> start() override;
  QCoro::Task<> stop() override;

  // The bound HTTP listener while running (tests look at its connections).
  HttpListener* http() const { return _http.get(); }
  WsListener* ws() const { return _ws.get(); }

 private:
  ListenerServerConfig _config;
  std::unique_ptr<HttpListener> _http;
  std::unique_ptr<WsListener> _ws;
};
