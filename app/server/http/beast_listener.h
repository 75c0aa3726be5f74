// What the HTTP and WebSocket listeners share, on Boost.Asio: one network thread with its io_context, an
// IPv6 acceptor, the connection caps (in all, per source /64 and /128), and deadlines swept on the server clock.
// Included only by the listeners' own sources: Boost stays out of every other unit.
#pragma once

#include <QHostAddress>
#include <QString>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/http/connection_caps.h"
#include "server/http/server_clock.h"

namespace beast_listener {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class Core;

// One accepted connection. Lives in the core's table until it closes; runs on the network thread only.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(std::shared_ptr<Core> core, tcp::socket socket);
  virtual ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  virtual void start() = 0;
  // Closes the socket now, so that its pending operations end, and leaves the table.
  void close();

  tcp::socket& socket() { return _socket; }
  Core& core() { return *_core; }
  std::int64_t deadlineMs() const { return _deadlineMs; }
  // From now on the clock; none clears it.
  void setDeadlineIn(std::int64_t ms);
  void setDeadlineAt(std::int64_t atMs) { _deadlineMs = atMs; }
  void clearDeadline() { _deadlineMs = std::numeric_limits<std::int64_t>::max(); }
  // What the sweep does once the deadline has passed: closes.
  virtual void onDeadline() { close(); }
  // How readily the connection is dropped to make room for one from a lighter source (see ConnectionCaps).
  void setYield(Yield yield);
  // Its answers are all sent: it no longer counts against the caps.
  void finish();
  QHostAddress peer() const { return _peer; }
  const ConnectionSource& source() const { return _source; }
  std::uint64_t id() const { return _id; }

 protected:
  // Runs `work` on the network thread while the session is open; callable from any thread, also after the
  // session or the listener is gone (then nothing runs).
  std::function<void(std::function<void(Session&)>)> deferrer();

 private:
  std::shared_ptr<Core> _core;
  tcp::socket _socket;
  QHostAddress _peer;
  ConnectionSource _source;
  std::uint64_t _id;
  std::int64_t _deadlineMs = std::numeric_limits<std::int64_t>::max();
  bool _closed = false;
};

using SessionFactory = std::function<std::shared_ptr<Session>(std::shared_ptr<Core>, tcp::socket)>;

class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(asio::io_context& context, ConnectionLimits limits, std::shared_ptr<const ServerClock> clock, SessionFactory factory);

  std::expected<void, QString> listen(const QHostAddress& address, quint16 port);
  quint16 port() const { return _port; }
  std::int64_t nowMs() const { return _clock->nowMs(); }
  asio::io_context& context() { return _context; }

  // Network thread.
  void acceptNext();
  void sweep();
  void closeAll();
  void remove(Session& session);
  std::size_t connectionCount() const { return _sessions.size(); }
  ConnectionCaps& caps() { return _caps; }
  std::uint64_t takeId() { return _nextId++; }

  // From any thread; false once the listener stopped.
  bool post(std::function<void()> work);
  void markStopped();
  // After the network thread ended, before the context goes: the acceptor and timer must not outlive it.
  void releaseIo();

 private:
  void admit(tcp::socket socket);
  // Drops yielding connections while the caps ask for it; whether `source` may then come in.
  bool makeRoomFor(const ConnectionSource& source);
  void scheduleSweep();

  asio::io_context& _context;
  std::optional<tcp::acceptor> _acceptor;
  std::optional<asio::steady_timer> _sweepTimer;
  ConnectionCaps _caps;
  std::shared_ptr<const ServerClock> _clock;
  SessionFactory _factory;
  quint16 _port = 0;
  std::uint64_t _nextId = 1;
  std::map<Session*, std::shared_ptr<Session>> _sessions;
  std::mutex _postMutex;
  bool _stopped = false;
};

// The io_context, its thread and the core; stopping drops every connection at once.
class Listener {
 public:
  static std::expected<std::unique_ptr<Listener>, QString> bind(const QHostAddress& address, quint16 port, ConnectionLimits limits,
                                                                std::shared_ptr<const ServerClock> clock,
                                                                SessionFactory factory);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  quint16 port() const { return _core->port(); }
  // Applies the deadlines now and returns when done (tests, with a manual clock).
  void sweepNow();
  std::size_t connectionCount();
  void stop();

 private:
  Listener() = default;
  // Runs on the network thread and waits for it.
  void runThere(const std::function<void()>& work);

  std::unique_ptr<asio::io_context> _context;
  std::shared_ptr<Core> _core;
  std::thread _thread;
};

// A listener whose connections are sessions of one type, each sharing `shared` (their owner's handlers).
template <class SessionType, class Shared>
std::expected<std::unique_ptr<Listener>, QString> bindSessions(const QHostAddress& address, quint16 port,
                                                              ConnectionLimits limits,
                                                              std::shared_ptr<const ServerClock> clock,
                                                              std::shared_ptr<const Shared> shared) {
  auto factory = [shared](std::shared_ptr<Core> core, tcp::socket socket) -> std::shared_ptr<Session> {
    return std::make_shared<SessionType>(std::move(core), std::move(socket), shared);
  };
  return Listener::bind(address, port, limits, std::move(clock), std::move(factory));
}

// The /64 and the rest of an IPv6 peer's address (an IPv4 one: the whole address as its network).
ConnectionSource sourceOf(const tcp::endpoint& peer);

}  // namespace beast_listener
