#include "server/http/beast_listener.h"

#include <QDebug>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/http/server_limits.h"

namespace beast_listener {

namespace {

QHostAddress toQt(const asio::ip::address& address) { return QHostAddress(QString::fromStdString(address.to_string())); }

// Programs the app starts (a browser for a link, a file manager) must not inherit the server's sockets: one
// holding the listening socket keeps the port taken after the server stops, one holding a connection keeps it
// open for the peer.
std::expected<void, QString> openClosedOnExec(tcp::acceptor& acceptor, const tcp& protocol) {
  const int handle = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, protocol.protocol());
  if (handle < 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
  boost::system::error_code error;
  if (acceptor.assign(protocol, handle, error)) {
    ::close(handle);
    return std::unexpected(QString::fromStdString(error.message()));
  }
  return {};
}

void closeOnExec(tcp::socket& socket) { ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC); }

}  // namespace

ConnectionSource sourceOf(const tcp::endpoint& peer) {
  const asio::ip::address address = peer.address();
  if (!address.is_v6()) return {address.to_v4().to_uint(), 0};
  const auto bytes = address.to_v6().to_bytes();
  ConnectionSource source;
  for (std::size_t i = 0; i < 8; ++i) source.network = (source.network << 8) | bytes[i];
  for (std::size_t i = 8; i < 16; ++i) source.host = (source.host << 8) | bytes[i];
  return source;
}

Session::Session(std::shared_ptr<Core> core, tcp::socket socket)
    : _core(std::move(core)), _socket(std::move(socket)), _id(_core->takeId()) {
  boost::system::error_code error;
  const tcp::endpoint peer = _socket.remote_endpoint(error);
  if (!error) {
    _peer = toQt(peer.address());
    _source = sourceOf(peer);
  }
  // An answer's head and its first chunk leave in separate writes; Nagle would hold the second back.
  _socket.set_option(tcp::no_delay(true), error);
}

Session::~Session() = default;

void Session::setDeadlineIn(std::int64_t ms) { _deadlineMs = _core->nowMs() + ms; }

void Session::setYield(Yield yield) { _core->caps().setYield(_id, yield); }

void Session::finish() { _core->caps().finish(_id); }

void Session::close() {
  if (_closed) return;
  _closed = true;
  boost::system::error_code ignored;
  _socket.shutdown(tcp::socket::shutdown_both, ignored);
  _socket.close(ignored);
  _core->remove(*this);
}

std::function<void(std::function<void(Session&)>)> Session::deferrer() {
  return [weak = weak_from_this(), core = _core](std::function<void(Session&)> work) {
    core->post([weak, work = std::move(work)] {
      if (const auto session = weak.lock(); session && !session->_closed) work(*session);
    });
  };
}

Core::Core(asio::io_context& context, ConnectionLimits limits, std::shared_ptr<const ServerClock> clock, SessionFactory factory)
    : _context(context),
      _acceptor(std::in_place, context),
      _sweepTimer(std::in_place, context),
      _caps(limits),
      _clock(std::move(clock)),
      _factory(std::move(factory)) {}

std::expected<void, QString> Core::listen(const QHostAddress& address, quint16 port) {
  boost::system::error_code error;
  const asio::ip::address bound = asio::ip::make_address(address.toString().toStdString(), error);
  if (error || !bound.is_v6()) return std::unexpected(QStringLiteral("不是 IPv6 地址: ") + address.toString());
  const tcp::endpoint endpoint(bound, port);
  if (auto opened = openClosedOnExec(*_acceptor, endpoint.protocol()); !opened) return opened;
  // No IPv4-mapped peers on the any-address: guest links name IPv6 only.
  _acceptor->set_option(asio::ip::v6_only(true), error);
  _acceptor->set_option(tcp::acceptor::reuse_address(true), error);
  if (_acceptor->bind(endpoint, error) || _acceptor->listen(asio::socket_base::max_listen_connections, error))
    return std::unexpected(QStringLiteral("[%1]:%2 %3")
                               .arg(address.toString())
                               .arg(port)
                               .arg(QString::fromStdString(error.message())));
  _port = _acceptor->local_endpoint().port();
  return {};
}

void Core::acceptNext() {
  _acceptor->async_accept([self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !self->_acceptor->is_open()) return;
    if (!error) self->admit(std::move(socket));
    self->acceptNext();
  });
  scheduleSweep();
}

void Core::admit(tcp::socket socket) {
  closeOnExec(socket);
  boost::system::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return;
  if (!makeRoomFor(sourceOf(peer))) {
    socket.close(error);  // beyond a cap: closed at once, unread
    return;
  }
  std::shared_ptr<Session> session = _factory(shared_from_this(), std::move(socket));
  _sessions.emplace(session.get(), session);
  _caps.add(session->id(), session->source());
  session->start();
}

bool Core::makeRoomFor(const ConnectionSource& source) {
  for (;;) {
    const ConnectionCaps::Admission admission = _caps.ask(source);
    if (admission.admitted) return true;
    if (!admission.yieldingFirst) return false;
    const auto yielding = std::find_if(_sessions.begin(), _sessions.end(), [&](const auto& entry) {
      return entry.second->id() == *admission.yieldingFirst;
    });
    if (yielding == _sessions.end()) return false;
    const std::shared_ptr<Session> dropped = yielding->second;
    dropped->close();
  }
}

void Core::remove(Session& session) {
  const auto found = _sessions.find(&session);
  if (found == _sessions.end()) return;
  const std::shared_ptr<Session> keep = found->second;  // lives until the caller's frame ends
  _sessions.erase(found);
  _caps.release(session.id());
  asio::post(_context, [keep] {});
}

void Core::scheduleSweep() {
  if (_sweepTimer->expiry() > asio::steady_timer::clock_type::now()) return;
  _sweepTimer->expires_after(std::chrono::milliseconds(server_limits::kSweepPeriodMs));
  _sweepTimer->async_wait([self = shared_from_this()](boost::system::error_code error) {
    if (error || !self->_acceptor->is_open()) return;
    self->sweep();
    self->scheduleSweep();
  });
}

void Core::sweep() {
  const std::int64_t now = nowMs();
  std::vector<std::shared_ptr<Session>> due;
  for (const auto& [raw, session] : _sessions)
    if (session->deadlineMs() <= now) due.push_back(session);
  for (const auto& session : due) session->onDeadline();
}

void Core::closeAll() {
  boost::system::error_code ignored;
  _acceptor->close(ignored);
  _sweepTimer->cancel();
  std::vector<std::shared_ptr<Session>> open;
  for (const auto& [raw, session] : _sessions) open.push_back(session);
  for (const auto& session : open) session->close();
}

bool Core::post(std::function<void()> work) {
  const std::lock_guard lock(_postMutex);
  if (_stopped) return false;
  asio::post(_context, std::move(work));
  return true;
}

void Core::releaseIo() {
  _sweepTimer.reset();
  _acceptor.reset();
}

void Core::markStopped() {
  const std::lock_guard lock(_postMutex);
  _stopped = true;
}

std::expected<std::unique_ptr<Listener>, QString> Listener::bind(const QHostAddress& address, quint16 port, ConnectionLimits limits,
                                                                std::shared_ptr<const ServerClock> clock,
                                                                SessionFactory factory) {
  std::unique_ptr<Listener> listener(new Listener());
  listener->_context = std::make_unique<asio::io_context>(1);
  listener->_core = std::make_shared<Core>(*listener->_context, limits, std::move(clock), std::move(factory));
  if (auto listening = listener->_core->listen(address, port); !listening) return std::unexpected(listening.error());
  listener->_core->acceptNext();
  listener->_thread = std::thread([context = listener->_context.get()] {
    const auto work = asio::make_work_guard(*context);
    context->run();
  });
  return listener;
}

Listener::~Listener() { stop(); }

void Listener::runThere(const std::function<void()>& work) {
  std::promise<void> done;
  if (!_core->post([&] {
        work();
        done.set_value();
      }))
    return;
  done.get_future().wait();
}

void Listener::sweepNow() {
  runThere([this] { _core->sweep(); });
}

std::size_t Listener::connectionCount() {
  std::size_t count = 0;
  runThere([&] { count = _core->connectionCount(); });
  return count;
}

void Listener::stop() {
  if (!_thread.joinable()) return;
  runThere([this] { _core->closeAll(); });
  _core->markStopped();
  _context->stop();
  _thread.join();
  _core->releaseIo();
  // Destroying the context destroys every pending handler, and with them the sessions they hold.
  _context.reset();
}

}  // namespace beast_listener
