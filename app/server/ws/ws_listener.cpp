/*
 * Runs WebSocket connections on Boost.Beast, one WsSession per socket. A session reads the request
 * head, refuses it with an HTTP status or accepts the upgrade, then reads messages one after
 * another and passes them to the owner's handlers. The owner answers through a WsHandle, whose
 * calls are deferred to the session, where an outbox lets one write run at a time. A single
 * deadline serves the head, stalled writes, pings and the turn to idle, so each phase sets it
 * anew. Completion callbacks hold a shared pointer that keeps the session alive while an operation
 * is pending.
 */
#include "server/ws/ws_listener.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <limits>
#include <string>

#include "server/http/beast_listener.h"
#include "server/http/http_target.h"

namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using beast_listener::tcp;
using boost::system::error_code;
using namespace server_limits;

// Copies the bytes, so the result stays valid after Beast's buffer is consumed.
QByteArray bytesOf(beast::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

class WsSession;

// What every session of a listener shares.
struct WsSetup {
  WsHandlers handlers;
  WsKeepAlive keepAlive;
};

// The owner's handle: every call hops to the network thread.
class WsHandle final : public WsConnection {
 public:
  explicit WsHandle(std::function<void(std::function<void(beast_listener::Session&)>)> defer) : _defer(std::move(defer)) {}
  void send(QByteArray text) override;
  void close() override;
  void closeWith(std::uint16_t code, QByteArray reason) override;
  void trust() override;
  std::size_t unsentBytes() const override { return _unsent->load(); }
  // Shared with the session, which counts down what it wrote or dropped.
  std::shared_ptr<std::atomic_size_t> unsentCounter() const { return _unsent; }

 private:
  std::function<void(std::function<void(beast_listener::Session&)>)> _defer;
  // Atomic because send adds on the caller's thread while the session subtracts on the network
  // thread.
  std::shared_ptr<std::atomic_size_t> _unsent = std::make_shared<std::atomic_size_t>(0);
};

class WsSession final : public beast_listener::Session {
 public:
  WsSession(std::shared_ptr<beast_listener::Core> core, tcp::socket socket, std::shared_ptr<const WsSetup> setup)
      : Session(std::move(core), std::move(socket)), _setup(std::move(setup)) {}
  // Messages left in the outbox are taken off the counter, since the owner may still hold the
  // handle and read unsentBytes(). A connection that never got past its upgrade has no handle and
  // is not reported as closed.
  ~WsSession() override {
    if (_unsent)
      for (const Outgoing& outgoing : _outbox) *_unsent -= outgoing.text.size();
    if (_handle && _setup->handlers.closed) _setup->handlers.closed(*_handle);
  }

  void start() override {
    _parser.emplace();
    _parser->header_limit(static_cast<std::uint32_t>(kHeadMaxBytes));
    // With the parser's limit lifted, a large Content-Length gets through to onHead and is judged
    // there with the other head checks.
    _parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    setDeadlineIn(kHeadTimeoutMs);
    setYield(Yield::waiting);
    http::async_read_header(socket(), _buffer, *_parser,
                            [self = self()](error_code error, std::size_t) { self->onHead(error); });
  }

  // The bytes were counted in WsHandle::send already, so a message that arrives after the close
  // was queued must be subtracted here, or the counter would never return to zero.
  void queue(QByteArray text) {
    if (_closing) {
      *_unsent -= static_cast<std::size_t>(text.size());
      return;
    }
    _outbox.push_back(Outgoing{std::string(text.constData(), static_cast<std::size_t>(text.size())), std::nullopt});
    // A size of one means that no write was under way. Otherwise the running write's completion
    // goes on to this entry; starting it here would put two writes on the stream at once, which
    // Beast forbids.
    if (_outbox.size() == 1) writeNext();
  }

  void queueClose(websocket::close_reason reason) {
    if (_closing) return;
    _closing = true;
    // Queued behind the waiting messages, so those are still written before the close frame.
    _outbox.push_back(Outgoing{{}, std::move(reason)});
    if (_outbox.size() == 1) writeNext();
  }

  void closeSocket() { close(); }

  void trust() {
    if (_closing) return;
    _trusted = true;
    setYield(Yield::never);
    // With a write under way its stall deadline stays; the completion refreshes the deadline once
    // the outbox is empty.
    if (_outbox.empty()) refreshDeadline();
  }

  // A trusted connection without a message for a while turns idle; a quiet open connection is pinged
  // once; a stalled write, or silence after the ping, closes it.
  void onDeadline() override {
    // Before the upgrade, or while something is being written, the deadline is a hard limit.
    if (!_handle || !_outbox.empty()) return close();
    const std::int64_t now = core().nowMs();
    if (_trusted && !_idle && now >= _lastMessageMs + _setup->keepAlive.idleAfterMs) {
      _idle = true;
      setYield(Yield::idleTrusted);
    }
    // The deadline may have come only for the turn to idle; the ping is then still ahead and gets
    // a deadline of its own.
    if (now < pingOrPongDueMs()) return refreshDeadline();
    // A frame coming in clears _pingSentMs, so a value still set here means silence for the whole
    // wait.
    if (_pingSentMs) return close();
    // Set before refreshDeadline, which reads it to wait for the pong instead of the next quiet
    // spell.
    _pingSentMs = now;
    _pingInFlight = true;
    refreshDeadline();
    _ws->async_ping({}, [self = self()](error_code error) {
      self->_pingInFlight = false;
      if (error) return self->close();
      // A close that reached the front during the ping was held back by writeNext, and this
      // completion is what starts it.
      if (!self->_outbox.empty() && self->_outbox.front().closeReason) self->writeNext();
    });
  }

 private:
  std::shared_ptr<WsSession> self() { return std::static_pointer_cast<WsSession>(shared_from_this()); }

  // The connection keeps yielding past its head: only its owner's trust ends that.
  void onHead(error_code error) {
    // The peer is gone or the read was cancelled, so there is nobody to answer.
    if (error == http::error::end_of_stream || error == boost::asio::error::eof ||
        error == boost::asio::error::operation_aborted)
      return close();
    if (error == http::error::header_limit || error == http::error::buffer_overflow) return refuse(431);
    if (error) return refuse(400);
    const auto& request = _parser->get();
    // The one added is the request line: a head with 3 fields counts as 4 lines.
    if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) + 1 > kHeadMaxLines) return refuse(431);
    const auto length = _parser->content_length();
    if ((length && *length > 0) || request.count(http::field::transfer_encoding) > 0) return refuse(400);
    const beast::string_view target = request.target();
    if (target.empty() || target.front() != '/') return refuse(400);
    const HttpTarget parsed = HttpTarget::parse(bytesOf(target));
    // The path is judged before the upgrade: a plain GET gets 404 on an unknown path and 426 on an
    // accepted one.
    if (!_setup->handlers.acceptsPath || !_setup->handlers.acceptsPath(parsed.path)) return refuse(404);
    if (!websocket::is_upgrade(request)) return refuse(426);
    _upgrade.method = bytesOf(request.method_string());
    _upgrade.target = bytesOf(target);
    _upgrade.path = parsed.path;
    _upgrade.query = parsed.query;
    for (const auto& field : request) _upgrade.headers.append({bytesOf(field.name_string()), bytesOf(field.value())});
    _upgrade.peer = peer();
    _ws.emplace(socket());
    _ws->read_message_max(kWsMessageMaxBytes);
    _ws->async_accept(request, [self = self()](error_code failed) { self->onAccepted(failed); });
  }

  void onAccepted(error_code error) {
    if (error) return close();
    // Captures a bare this, because the callback is kept inside _ws, a member of this session; a
    // shared pointer there would keep the session alive for good.
    _ws->control_callback([this](websocket::frame_type, beast::string_view) { heard(); });
    _handle = std::make_shared<WsHandle>(deferrer());
    heard();
    _lastMessageMs = _lastHeardMs;
    // Must be set before opened runs: the owner may send from there, and the session subtracts
    // written bytes through this pointer.
    _unsent = _handle->unsentCounter();
    if (_setup->handlers.opened) _setup->handlers.opened(_handle, _upgrade);
    readNext();
  }

  void readNext() {
    // One read is pending at a time. It also drives the control frames: Beast handles pings, pongs
    // and closes while a read is running.
    _ws->async_read(_incoming, [self = self()](error_code error, std::size_t) {
      if (error) return self->close();  // a message beyond the limit included: Beast closes with 1009 first
      self->heardMessage();
      const QByteArray message = bytesOf(beast::buffers_to_string(self->_incoming.data()));
      // Emptied before the next read, which would otherwise append the new message to this one.
      self->_incoming.consume(self->_incoming.size());
      if (self->_setup->handlers.message) self->_setup->handlers.message(*self->_handle, message);
      self->readNext();
    });
  }

  void writeNext() {
    if (_outbox.front().closeReason) {
      // Set before the check for a ping, so a ping that does not complete cannot hold the close
      // back beyond this time.
      setDeadlineIn(kWsCloseWaitMs);
      if (_pingInFlight) return;  // a close waits for the ping under way
      _ws->async_close(*_outbox.front().closeReason, [self = self()](error_code) { self->close(); });
      return;
    }
    setDeadlineIn(kStalledAnswerTimeoutMs);
    _ws->text(true);
    // The buffer refers to the front entry's text without copying it, so the entry stays queued
    // until the write completes; push_back on a deque leaves existing elements in place.
    _ws->async_write(boost::asio::buffer(_outbox.front().text), [self = self()](error_code error, std::size_t) {
      if (error) return self->close();
      *self->_unsent -= self->_outbox.front().text.size();
      self->_outbox.pop_front();
      if (self->_outbox.empty()) return self->refreshDeadline();
      self->writeNext();
    });
  }

  // A frame came in (a message, a pong, a ping): the connection is alive.
  void heard() {
    _lastHeardMs = core().nowMs();
    _pingSentMs.reset();
    // During a write the stall deadline is kept, so a peer that keeps sending but reads nothing
    // still runs into it.
    if (_outbox.empty()) refreshDeadline();
  }

  void heardMessage() {
    _lastMessageMs = core().nowMs();
    // Only a message ends idleness. A pong calls heard() alone, so a trusted connection that
    // merely answers pings stays idle.
    if (_idle && !_closing) setYield(Yield::never);
    _idle = false;
    heard();
  }

  // The ping after a quiet spell, or the end of the wait for its answer.
  std::int64_t pingOrPongDueMs() const {
    const WsKeepAlive& keepAlive = _setup->keepAlive;
    // With quietBeforePingMs 500 and pongWaitMs 200, a connection last heard at 1000 is pinged at
    // 1500, and the answer is due by 1700.
    return _pingSentMs ? *_pingSentMs + keepAlive.pongWaitMs : _lastHeardMs + keepAlive.quietBeforePingMs;
  }

  // With nothing to write: the next ping or the end of the wait for its answer, or the turn to idle.
  void refreshDeadline() {
    std::int64_t due = pingOrPongDueMs();
    if (_trusted && !_idle) due = std::min(due, _lastMessageMs + _setup->keepAlive.idleAfterMs);
    setDeadlineAt(due);
  }

  void refuse(int status) {
    // Kept in a member because async_write needs the response to live until it completes; 11 is
    // Beast's number for HTTP/1.1.
    _answer.emplace(static_cast<http::status>(status), 11);
    _answer->set("X-Content-Type-Options", "nosniff");
    _answer->set("Referrer-Policy", "no-referrer");
    _answer->keep_alive(false);
    _answer->prepare_payload();
    setDeadlineIn(kRefusalTimeoutMs);
    http::async_write(socket(), *_answer, [self = self()](error_code, std::size_t) { self->close(); });
  }

  std::shared_ptr<const WsSetup> _setup;
  // The argument is a maximum size, not a reservation; a head that outgrows it ends in
  // buffer_overflow and is answered 431.
  beast::flat_buffer _buffer{4 * kHeadMaxBytes};
  std::optional<http::request_parser<http::empty_body>> _parser;
  std::optional<http::response<http::empty_body>> _answer;
  std::optional<websocket::stream<tcp::socket&>> _ws;
  HttpRequestView _upgrade;
  beast::flat_buffer _incoming;
  // A message, or the close frame that ends the queue.
  struct Outgoing {
    std::string text;
    std::optional<websocket::close_reason> closeReason;
  };
  // The entry being written stays at the front, so an empty outbox means that no write is under
  // way.
  std::deque<Outgoing> _outbox;
  bool _closing = false;
  std::shared_ptr<WsHandle> _handle;
  std::shared_ptr<std::atomic_size_t> _unsent;
  std::int64_t _lastHeardMs = 0;
  std::int64_t _lastMessageMs = 0;
  bool _trusted = false;
  bool _idle = false;
  std::optional<std::int64_t> _pingSentMs;
  bool _pingInFlight = false;
};

// Counts the bytes before the hop, so unsentBytes() includes messages that have not reached the
// session yet.
void WsHandle::send(QByteArray text) {
  *_unsent += static_cast<std::size_t>(text.size());
  _defer([text = std::move(text)](beast_listener::Session& session) mutable {
    static_cast<WsSession&>(session).queue(std::move(text));
  });
}

// Bypasses the outbox: no close frame is sent and queued messages are not waited for, unlike with
// closeWith.
void WsHandle::close() {
  _defer([](beast_listener::Session& session) { static_cast<WsSession&>(session).closeSocket(); });
}

void WsHandle::closeWith(std::uint16_t code, QByteArray reason) {
  websocket::close_reason frame;
  // Code 0 leaves the frame without a code, and the reason is then dropped. The text is copied
  // into the frame, which therefore outlives the argument.
  if (code != 0) frame = websocket::close_reason(static_cast<websocket::close_code>(code), beast::string_view(reason.constData(), static_cast<std::size_t>(reason.size())));
  _defer([frame = std::move(frame)](beast_listener::Session& session) mutable {
    static_cast<WsSession&>(session).queueClose(std::move(frame));
  });
}

void WsHandle::trust() {
  _defer([](beast_listener::Session& session) { static_cast<WsSession&>(session).trust(); });
}

}  // namespace

WsConnection::~WsConnection() = default;

std::expected<std::unique_ptr<WsListener>, QString> WsListener::bind(const QHostAddress& address, quint16 port,
                                                                    WsHandlers handlers,
                                                                    std::shared_ptr<const ServerClock> clock,
                                                                    ConnectionLimits limits, WsKeepAlive keepAlive) {
  // The sessions share one constant WsSetup, so the handlers cannot be replaced once the listener
  // is bound.
  auto listener = beast_listener::bindSessions<WsSession>(
      address, port, limits, std::move(clock), std::make_shared<const WsSetup>(WsSetup{std::move(handlers), keepAlive}));
  if (!listener) return std::unexpected(listener.error());
  return std::unique_ptr<WsListener>(new WsListener(std::move(*listener)));
}

WsListener::WsListener(std::unique_ptr<beast_listener::Listener> listener) : _listener(std::move(listener)) {}

WsListener::~WsListener() = default;

quint16 WsListener::port() const { return _listener->port(); }
std::size_t WsListener::connectionCount() { return _listener->connectionCount(); }
void WsListener::sweepNow() { _listener->sweepNow(); }
void WsListener::close() { _listener->stop(); }
