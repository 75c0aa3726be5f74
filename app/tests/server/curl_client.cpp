#include "curl_client.h"

#include <QProcess>

namespace server_test {

CurlAnswer curlGet(quint16 port, const QByteArray& pathAndQuery, const QStringList& extra) {
  QProcess curl;
  QStringList arguments{QStringLiteral("-s"), QStringLiteral("-g"), QStringLiteral("--path-as-is"), QStringLiteral("-i"),
                        QStringLiteral("--max-time"), QStringLiteral("20")};
  arguments << extra << QStringLiteral("http://[::1]:%1").arg(port) + QString::fromLatin1(pathAndQuery);
  curl.start(QStringLiteral("curl"), arguments);
  CurlAnswer answer;
  if (!curl.waitForFinished(30'000) || curl.exitCode() != 0) return answer;
  const QByteArray out = curl.readAllStandardOutput();
  const qsizetype end = out.indexOf("\r\n\r\n");
  if (end < 0) return answer;
  answer.head = out.left(end);
  answer.body = out.mid(end + 4);
  answer.status = answer.head.split(' ').value(1).toInt();
  return answer;
}

}  // namespace server_test
