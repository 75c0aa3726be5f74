// A WebSocket server on one IPv6 address and port, on a network thread of its own: the upgrade request is
// read under the HTTP heads' limits and time-out, a path the owner does not accept is answered 404, a
// request that is no upgrade 426; messages are at most 64 KiB and each connection writes in order. The
// connections are capped in all, per source /64 and per /128; until its owner trusts it (the peer showed
// valid credentials), an open one gives way to a newcomer like one still sending its head; a trusted one
// whose peer has long sent no message gives way only at the total cap, to a lighter /64. An open one that
// stays silent is pinged, and closed when it does not answer; a close frame waits briefly for the peer's
// answer (server_limits.h).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

#include "app_export.h"
#include "server/http/connection_caps.h"
#include "server/http/http_exchange.h"
#include "server/http/server_clock.h"
#include "server/http/server_limits.h"

namespace beast_listener {
class Listener;
}

// One open WebSocket connection as its owner holds it; usable from any thread, also after it closed
// (then nothing happens).
class APP_EXPORT WsConnection {
 public:
  virtual ~WsConnection();
  // Queued behind the messages sent before it.
  virtual void send(QByteArray text) = 0;
  // Ends the connection without a close frame.
  virtual void close() = 0;
  // Sends a close frame after the messages queued before it (no code when `code` is 0), then ends the
  // connection.
  virtual void closeWith(std::uint16_t code, QByteArray reason) = 0;
  // The peer showed valid credentials: the connection no longer gives way to a newcomer.
  virtual void trust() = 0;
  // The bytes handed to `send` that the peer has not yet taken.
  virtual std::size_t unsentBytes() const = 0;
};

// Called on the listener's network thread.
struct APP_EXPORT WsHandlers {
  std::function<bool(const QString& path)> acceptsPath;
  std::function<void(std::shared_ptr<WsConnection>, HttpRequestView upgrade)> opened;
  std::function<void(WsConnection&, QByteArray message)> message;
  std::function<void(WsConnection&)> closed;
};

// When a quiet open connection is pinged, how long its answer may take, and when a trusted one that sends no
// message counts as idle (tests of a real page shorten them).
struct WsKeepAlive {
  std::int64_t quietBeforePingMs = server_limits::kWsQuietBeforePingMs;
  std::int64_t pongWaitMs = server_limits::kWsPongWaitMs;
  std::int64_t idleAfterMs = server_limits::kWsIdleAfterMs;
};

class APP_EXPORT WsListener {
 public:
  static constexpr ConnectionLimits kLimits = {server_limits::kWsConnections, server_limits::kWsConnectionsPerNetwork,
                                               server_limits::kWsConnectionsPerAddress};

  static std::expected<std::unique_ptr<WsListener>, QString> bind(
      const QHostAddress& address, quint16 port, WsHandlers handlers,
      std::shared_ptr<const ServerClock> clock = steadyServerClock(),
      ConnectionLimits limits = kLimits, WsKeepAlive keepAlive = {});
  ~WsListener();
  WsListener(const WsListener&) = delete;
  WsListener& operator=(const WsListener&) = delete;

  quint16 port() const;
  std::size_t connectionCount();
  void sweepNow();
  // Drops every connection at once. Also done by the destructor.
  void close();

 private:
  explicit WsListener(std::unique_ptr<beast_listener::Listener> listener);

  std::unique_ptr<beast_listener::Listener> _listener;
};
