// One browser's pick connection as the service holds it: the socket, the project and token it opened
// with, its message rate and the queue that handles its messages one after another. Sends are refused,
// and the connection dropped, once more than 8 MiB wait unread. UI thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"
#include "pick_photo/service/pp_message_rate.h"
#include "pick_photo/service/pp_serial_queue.h"

class WsConnection;

namespace pp_close {
inline constexpr std::uint16_t kPolicy = 1008;
inline constexpr std::uint16_t kTokenInvalid = 4001;
inline constexpr char kTokenInvalidReason[] = "pick_token_invalid";
// A token that did not validate from a source refused for guessing: the page waits and asks again. The
// reason names the wait: "pick_rate_limited retry_after=SECONDS".
inline constexpr std::uint16_t kRateLimited = 4029;
APP_EXPORT QByteArray rateLimitedReason(std::int64_t retryAfterSeconds);
}  // namespace pp_close

class APP_EXPORT PpPickConnection : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kMaxUnsentBytes = 8 * 1024 * 1024;

  PpPickConnection(std::shared_ptr<WsConnection> socket, std::optional<std::int64_t> projectId, QString token,
                   std::int64_t nowMs, QObject* parent = nullptr);
  ~PpPickConnection() override;

  const std::optional<std::int64_t>& projectId() const { return _projectId; }
  const QString& token() const { return _token; }
  WsConnection* socket() const { return _socket.get(); }
  PpMessageRate& rate() { return _rate; }
  PpSerialQueue& queue() { return _queue; }

  // Authenticated and listed under its project, until it ends.
  bool registered() const { return _registered && !_ended; }
  // Also tells the socket its peer is trusted.
  void markRegistered();
  bool ended() const { return _ended; }

  // False when the connection ended, or ends now because the browser does not read what it was sent.
  bool send(const QByteArray& text);
  // Ends the connection with a close frame (no code when `code` is 0); later sends do nothing.
  void end(std::uint16_t code, const QByteArray& reason);

 private:
  std::shared_ptr<WsConnection> _socket;
  std::optional<std::int64_t> _projectId;
  QString _token;
  PpMessageRate _rate;
  PpSerialQueue _queue;
  bool _registered = false;
  bool _ended = false;
};
