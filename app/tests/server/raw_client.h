// A blocking TCP client over plain sockets for driving the servers as a hostile peer would: exact bytes out,
// whatever comes back, and whether the server closed. Every wait has a safety limit, so a test fails
// rather than hangs.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace server_test {

inline constexpr int kSafetyMs = 10'000;

// The value of a field in an answer's head; empty when absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name);

// A masked WebSocket frame from a client with no payload: a ping (0x9), a pong (0xA).
QByteArray emptyClientFrame(int opcode);

struct RawAnswer {
  int status = 0;
  QByteArray head;
  QByteArray body;
  QByteArray header(const QByteArray& name) const { return headerValue(head, name); }
};

class RawClient {
 public:
  // Connects to `address` (an IPv6 text such as "::1" or an IPv4 one); check connected(). A receive buffer
  // size above 0 fixes the socket's window to about that size instead of letting the kernel grow it. A
  // source address (a local one of the same family) is the one the peer sees.
  RawClient(const QString& address, quint16 port, int receiveBufferBytes = 0, const QString& source = {});
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return _fd >= 0; }
  // False when the peer has gone (a reset or a closed connection).
  bool send(const QByteArray& bytes);
  // Half-closes: the peer reads the end of the stream after what was sent.
  void finishSending();
  // One whole answer (head, then the body its Content-Length names); none when the connection closed or
  // the bytes did not form one.
  std::optional<RawAnswer> readAnswer();
  // True when the peer closes without sending more bytes than `allowed` before it.
  bool closedByPeer();
  // Reads until the peer closes: everything it sent. Empty on a time-out too; timedOut() tells.
  QByteArray readToClose();
  bool timedOut() const { return _timedOut; }
  // Waits until bytes can be read or the peer closed; false after the safety limit.
  bool readable(int ms = kSafetyMs);
  // Without waiting or reading: true once the peer closed or reset the connection (or it never opened),
  // however much it sent before that is still unread.
  bool endedByPeer() const;
  // An answer's head without its blank line, when it has no body to read (a 101); empty when the connection
  // closed first.
  QByteArray readHead();
  // Exactly `count` bytes after what readAnswer took; fewer when the connection ended first.
  QByteArray readBytes(qsizetype count);

 private:
  // Reads what is there into the buffer; false at the end of the stream or on an error.
  bool fill();

  int _fd = -1;
  bool _eof = false;
  bool _timedOut = false;
  QByteArray _pending;
};

}  // namespace server_test
