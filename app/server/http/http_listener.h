// An HTTP/1.1 server on one IPv6 address and port, on a network thread of its own, under the limits of
// server_limits.h: bounded heads, no request bodies, origin-form targets, keep-alive with an idle limit,
// answers in request order, connection caps, files streamed in chunks (a small one read and sent with its
// head), answers paced (HttpPacing). Every answer carries "X-Content-Type-Options: nosniff" and
// "Referrer-Policy: no-referrer".
#pragma once

#include <QHostAddress>
#include <QString>

#include <cstddef>
#include <expected>
#include <memory>

#include "app_export.h"
#include "server/http/connection_caps.h"
#include "server/http/http_exchange.h"
#include "server/http/server_clock.h"
#include "server/http/server_limits.h"

namespace beast_listener {
class Listener;
}

// How fast an answer must leave and how many requests a connection may queue unread (tests shorten them).
struct HttpPacing {
  std::int64_t answerTimeoutMs = server_limits::kAnswerTimeoutMs;
  std::int64_t sendRateWindowMs = server_limits::kSendRateWindowMs;
  std::uint64_t minSendBytesPerWindow = server_limits::kMinSendBytesPerWindow;
  int pipelinedRequestsMax = server_limits::kPipelinedRequestsMax;
};

class APP_EXPORT HttpListener {
 public:
  // Port 0 picks a free port. The error text names the address and the system's reason.
  static std::expected<std::unique_ptr<HttpListener>, QString> bind(
      const QHostAddress& address, quint16 port, HttpHandler handler,
      std::shared_ptr<const ServerClock> clock = steadyServerClock(),
      ConnectionLimits limits = {server_limits::kHttpConnections, server_limits::kHttpConnectionsPerNetwork,
                                 server_limits::kHttpConnectionsPerAddress},
      HttpPacing pacing = {});
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  quint16 port() const;
  QHostAddress address() const { return _address; }
  std::size_t connectionCount();
  // Closes the connections whose deadline has passed on the clock now, rather than at the next check.
  void sweepNow();
  // Drops every open connection at once, answers under way included. Also done by the destructor.
  void close();

 private:
  HttpListener(QHostAddress address, std::unique_ptr<beast_listener::Listener> listener);

  QHostAddress _address;
  std::unique_ptr<beast_listener::Listener> _listener;
};
