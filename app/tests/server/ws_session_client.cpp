/*
 * Drives a Python child process through its pipes: a command goes out as one line on standard
 * input, and its reply is the next line on standard output. Replies carry no identifier, so they
 * match commands by order alone. Waiting for a line runs a local event loop, which keeps this
 * thread's sockets and timers working meanwhile.
 */
#include "ws_session_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "vexilo_test_paths.h"

namespace server_test {

WsSessionClient::WsSessionClient(quint16 port, const QString& pathAndQuery) {
  _python.start(QStringLiteral("/usr/bin/python3"),
                {QString::fromStdString(vexilo::test_path("VEXILO_WS_CLIENT")), QStringLiteral("session"),
                 QStringLiteral("ws://[::1]:%1%2").arg(port).arg(pathAndQuery)});
  _greeting = nextLine(20'000);
}

WsSessionClient::~WsSessionClient() {
  _python.closeWriteChannel();
  if (!_python.waitForFinished(10'000)) _python.kill();
  _python.waitForFinished(5'000);
}

// Reads no reply, unlike the other commands. A newline inside `text` would split it into two
// commands.
void WsSessionClient::send(const QByteArray& text) { _python.write("send " + text + '\n'); }

void WsSessionClient::burst(int count, const QByteArray& text) {
  command("burst " + QByteArray::number(count) + ' ' + text);
}

QString WsSessionClient::receive(double seconds) { return command("recv " + QByteArray::number(seconds)); }

QByteArray WsSessionClient::message(double seconds) {
  // "msg hi" gives "hi"; an empty message looks the same as none.
  const QString line = receive(seconds);
  return line.startsWith(QStringLiteral("msg ")) ? line.mid(4).toUtf8() : QByteArray();
}

void WsSessionClient::stall() { command("stall"); }

QString WsSessionClient::command(const QByteArray& line) {
  _python.write(line + '\n');
  return nextLine(60'000);
}

QString WsSessionClient::nextLine(int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!_pending.contains('\n')) {
    if (waited.elapsed() > timeoutMs || _python.state() == QProcess::NotRunning) {
      // The process may have written its last line just before it ended, so the pipe is read once
      // more before giving up.
      _pending += _python.readAllStandardOutput();
      if (!_pending.contains('\n')) return QStringLiteral("gone: ") + QString::fromUtf8(_python.readAllStandardError());
      break;
    }
    QEventLoop loop;
    QObject::connect(&_python, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&_python, &QProcess::finished, &loop, &QEventLoop::quit);
    // Wakes the loop at least every 100 ms, so the time limit and the process state are checked
    // even when no signal comes.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    _pending += _python.readAllStandardOutput();
  }
  const qsizetype end = _pending.indexOf('\n');
  const QString line = QString::fromUtf8(_pending.left(end));
  _pending.remove(0, end + 1);
  return line;
}

}  // namespace server_test
