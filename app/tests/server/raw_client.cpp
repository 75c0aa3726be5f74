#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace server_test {

QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

namespace {

bool bindSource(int fd, bool isV6, const QString& source) {
  const QByteArray text = source.toLatin1();
  if (isV6) {
    sockaddr_in6 from{};
    from.sin6_family = AF_INET6;
    return inet_pton(AF_INET6, text.constData(), &from.sin6_addr) == 1 &&
           ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
  }
  sockaddr_in from{};
  from.sin_family = AF_INET;
  return inet_pton(AF_INET, text.constData(), &from.sin_addr) == 1 &&
         ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
}

}  // namespace

QByteArray emptyClientFrame(int opcode) {
  QByteArray frame;
  frame.append(char(0x80 | opcode));  // the final fragment
  frame.append(char(0x80));           // masked, no payload
  return frame + QByteArray("\x01\x02\x03\x04", 4);
}

RawClient::RawClient(const QString& address, quint16 port, int receiveBufferBytes, const QString& source) {
  const QByteArray text = address.toLatin1();
  sockaddr_in6 v6{};
  sockaddr_in v4{};
  const bool isV6 = inet_pton(AF_INET6, text.constData(), &v6.sin6_addr) == 1;
  if (!isV6 && inet_pton(AF_INET, text.constData(), &v4.sin_addr) != 1) return;
  _fd = ::socket(isV6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_fd < 0) return;
  if (receiveBufferBytes > 0) ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  int result = -1;
  if (!source.isEmpty() && !bindSource(_fd, isV6, source)) {
    ::close(_fd);
    _fd = -1;
    return;
  }
  if (isV6) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    result = ::connect(_fd, reinterpret_cast<sockaddr*>(&v6), sizeof v6);
  } else {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    result = ::connect(_fd, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
  }
  if (result != 0) {
    ::close(_fd);
    _fd = -1;
  }
}

RawClient::~RawClient() {
  if (_fd >= 0) ::close(_fd);
}

bool RawClient::send(const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

void RawClient::finishSending() { ::shutdown(_fd, SHUT_WR); }

bool RawClient::readable(int ms) {
  pollfd poller{_fd, POLLIN, 0};
  const int ready = ::poll(&poller, 1, ms);
  if (ready <= 0) _timedOut = true;
  return ready > 0;
}

bool RawClient::endedByPeer() const {
  if (!connected()) return true;
  pollfd poller{_fd, POLLRDHUP, 0};
  return ::poll(&poller, 1, 0) > 0 && (poller.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool RawClient::fill() {
  if (_eof || !readable()) return false;
  char chunk[65536];
  const ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
  if (n <= 0) {
    _eof = true;
    return false;
  }
  _pending.append(chunk, n);
  return true;
}

std::optional<RawAnswer> RawClient::readAnswer() {
  qsizetype end;
  while ((end = _pending.indexOf("\r\n\r\n")) < 0)
    if (!fill()) return std::nullopt;
  RawAnswer answer;
  answer.head = _pending.left(end);
  const QList<QByteArray> statusLine = answer.head.left(answer.head.indexOf('\r')).split(' ');
  if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) return std::nullopt;
  answer.status = statusLine[1].toInt();
  bool known = false;
  const qsizetype length = answer.header("Content-Length").toLongLong(&known);
  if (!known) return std::nullopt;
  while (_pending.size() < end + 4 + length)
    if (!fill()) return std::nullopt;
  answer.body = _pending.mid(end + 4, length);
  _pending.remove(0, end + 4 + length);
  return answer;
}

QByteArray RawClient::readHead() {
  qsizetype end;
  while ((end = _pending.indexOf("\r\n\r\n")) < 0)
    if (!fill()) return {};
  const QByteArray head = _pending.left(end);
  _pending.remove(0, end + 4);
  return head;
}

QByteArray RawClient::readBytes(qsizetype count) {
  while (_pending.size() < count)
    if (!fill()) break;
  const QByteArray taken = _pending.left(count);
  _pending.remove(0, taken.size());
  return taken;
}

QByteArray RawClient::readToClose() {
  while (fill()) {
  }
  if (!_eof) return {};
  return std::exchange(_pending, {});
}

bool RawClient::closedByPeer() { return readToClose().isEmpty() && _eof; }

}  // namespace server_test
