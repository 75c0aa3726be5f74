// A browser's WebSocket connection for tests: Debian's python3-websockets in a session of its own, driven
// one command at a time while this thread's event loop keeps running (the server under test answers on it).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace server_test {

class WsSessionClient {
 public:
  // Connects to ws://[::1]:port followed by `pathAndQuery`; `greeting` is "open" or "status CODE".
  WsSessionClient(quint16 port, const QString& pathAndQuery);
  ~WsSessionClient();
  WsSessionClient(const WsSessionClient&) = delete;
  WsSessionClient& operator=(const WsSessionClient&) = delete;

  const QString& greeting() const { return _greeting; }
  void send(const QByteArray& text);
  // Sends `text` `count` times, "{i}" numbered from 0, and waits until all left.
  void burst(int count, const QByteArray& text);
  // The next message as "msg TEXT", "none" after `seconds`, or "closed CODE REASON".
  QString receive(double seconds = 10);
  // The text of the next message; empty when none came or the connection closed.
  QByteArray message(double seconds = 10);
  void stall();

 private:
  QString command(const QByteArray& line);
  QString nextLine(int timeoutMs);

  QProcess _python;
  QString _greeting;
  QByteArray _pending;
};

}  // namespace server_test
