// What wrk prints, read back: requests and bytes a second, and the answers that were not 2xx or 3xx or never
// came. Header only, for the benchmarks that link Qt.
#pragma once

#include <QHostAddress>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>

namespace bench {

struct WrkFigures {
  double requestsPerSecond = 0;
  double bytesPerSecond = 0;
  qint64 requests = 0;
  qint64 failed = 0;  // answers other than 2xx or 3xx, and socket errors
};

inline double wrkScaled(const QString& number, const QString& unit) {
  const double value = number.toDouble();
  if (unit.startsWith(u'K')) return value * 1024;
  if (unit.startsWith(u'M')) return value * 1024 * 1024;
  if (unit.startsWith(u'G')) return value * 1024 * 1024 * 1024;
  return value;
}

inline WrkFigures parsedWrk(const QString& out) {
  WrkFigures figures;
  const auto requests = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(out);
  const auto bytes = QRegularExpression(QStringLiteral("Transfer/sec:\\s+([0-9.]+)(\\w*)")).match(out);
  if (requests.hasMatch()) figures.requestsPerSecond = requests.captured(1).toDouble();
  if (bytes.hasMatch()) figures.bytesPerSecond = wrkScaled(bytes.captured(1), bytes.captured(2));
  const auto count = QRegularExpression(QStringLiteral("(\\d+) requests in")).match(out);
  if (count.hasMatch()) figures.requests = count.captured(1).toLongLong();
  const auto refused = QRegularExpression(QStringLiteral("Non-2xx or 3xx responses:\\s+(\\d+)")).match(out);
  if (refused.hasMatch()) figures.failed = refused.captured(1).toLongLong();
  const auto errors =
      QRegularExpression(QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)")).match(out);
  if (errors.hasMatch())
    for (int i = 1; i <= 4; ++i) figures.failed += errors.captured(i).toLongLong();
  return figures;
}

// A port nothing listens on at the IPv6 loopback just now.
inline quint16 freeLoopbackPort() {
  QTcpServer probe;
  probe.listen(QHostAddress(QStringLiteral("::1")), 0);
  return probe.serverPort();
}

}  // namespace bench
