/*
 * Wraps a socket so that both ways of ending it from here, a close frame or a drop for too much
 * unread data, happen at most once and stop later sends.
 */
#include "pick_photo/service/pp_pick_connection.h"

#include "server/ws/ws_listener.h"

PpPickConnection::PpPickConnection(std::shared_ptr<WsConnection> socket, std::optional<std::int64_t> projectId,
                                   QString token, std::int64_t nowMs, QObject* parent)
    : QObject(parent), _socket(std::move(socket)), _projectId(projectId), _token(std::move(token)), _rate(nowMs) {}

PpPickConnection::~PpPickConnection() = default;

QByteArray pp_close::rateLimitedReason(std::int64_t retryAfterSeconds) {
  return "pick_rate_limited retry_after=" + QByteArray::number(retryAfterSeconds);
}

void PpPickConnection::markRegistered() {
  _registered = true;
  _socket->trust();
}

bool PpPickConnection::send(const QByteArray& text) {
  if (_ended) return false;
  // Looks at what already waits, not at this text, so one message can carry the total past the
  // limit.
  if (_socket->unsentBytes() > kMaxUnsentBytes) {
    // A close frame would wait behind what the browser does not read: the connection is dropped.
    _ended = true;
    _socket->close();
    return false;
  }
  _socket->send(text);
  return true;
}

void PpPickConnection::end(std::uint16_t code, const QByteArray& reason) {
  if (_ended) return;
  // Set before the socket call, so code that runs during the close finds the connection ended.
  _ended = true;
  _socket->closeWith(code, reason);
}
