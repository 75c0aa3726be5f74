/*
 * Both request functions start the same curl command and share one parser; they differ in how they
 * wait. curlGet blocks the calling thread, so a server that answers on that thread could never
 * reply to it, while curlGetServed keeps the thread's event loop running.
 */
#include "curl_client.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace server_test {

namespace {

// Longer than the 20 s given to curl itself, so curl normally gives up first.
constexpr int kCurlLimitMs = 30'000;

void startCurl(QProcess& curl, quint16 port, const QByteArray& pathAndQuery, const QStringList& extra) {
  // -g keeps the brackets of [::1] from being read as a pattern, and -i puts the head before the
  // body, where parsed() splits them.
  QStringList arguments{QStringLiteral("-s"), QStringLiteral("-g"), QStringLiteral("--path-as-is"), QStringLiteral("-i"),
                        QStringLiteral("--max-time"), QStringLiteral("20")};
  arguments << extra << QStringLiteral("http://[::1]:%1").arg(port) + QString::fromLatin1(pathAndQuery);
  curl.start(QStringLiteral("curl"), arguments);
}

CurlAnswer parsed(QProcess& curl) {
  CurlAnswer answer;
  if (curl.state() != QProcess::NotRunning || curl.exitCode() != 0) return answer;
  const QByteArray out = curl.readAllStandardOutput();
  const qsizetype end = out.indexOf("\r\n\r\n");
  if (end < 0) return answer;
  answer.head = out.left(end);
  answer.body = out.mid(end + 4);
  answer.status = answer.head.split(' ').value(1).toInt();
  return answer;
}

}  // namespace

CurlAnswer curlGet(quint16 port, const QByteArray& pathAndQuery, const QStringList& extra) {
  QProcess curl;
  startCurl(curl, port, pathAndQuery, extra);
  curl.waitForFinished(kCurlLimitMs);
  return parsed(curl);
}

CurlAnswer curlGetServed(quint16 port, const QByteArray& pathAndQuery, const QStringList& extra) {
  QProcess curl;
  QEventLoop loop;
  QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(kCurlLimitMs, &loop, &QEventLoop::quit);
  startCurl(curl, port, pathAndQuery, extra);
  // A failed start may already have been signalled, and a quit() before exec() is lost.
  if (curl.state() != QProcess::NotRunning) loop.exec();
  if (curl.state() != QProcess::NotRunning) {
    curl.kill();
    curl.waitForFinished();
    return {};
  }
  return parsed(curl);
}

}  // namespace server_test
