#include "loopback_sources.h"

#include <QCoreApplication>
#include <QProcess>

namespace server_test {

namespace {

// "" on success, else what went wrong.
QString runIp(const QStringList& arguments) {
  QProcess ip;
  ip.start(QStringLiteral("ip"), arguments);
  if (!ip.waitForStarted()) return QStringLiteral("iproute2's ip cannot be started");
  if (!ip.waitForFinished(10'000)) return QStringLiteral("ip did not finish");
  if (ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0) return {};
  return QStringLiteral("ip %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(ip.readAllStandardError()).trimmed());
}

}  // namespace

LoopbackSources::LoopbackSources(int networks, int hosts) {
  for (int network = 0; network < networks && ready(); ++network)
    for (int host = 0; host < hosts && ready(); ++host) {
      const QString added = address(network, host);
      _failure = runIp({QStringLiteral("-6"), QStringLiteral("addr"), QStringLiteral("replace"), added + QStringLiteral("/128"),
                        QStringLiteral("dev"), QStringLiteral("lo"), QStringLiteral("nodad")});
      if (ready()) _added.append(added);
    }
  if (!ready()) _failure = QStringLiteral("cannot add source addresses to the loopback device (needs root): ") + _failure;
}

LoopbackSources::~LoopbackSources() {
  for (const QString& added : _added)
    runIp({QStringLiteral("-6"), QStringLiteral("addr"), QStringLiteral("del"), added + QStringLiteral("/128"),
           QStringLiteral("dev"), QStringLiteral("lo")});
}

QString LoopbackSources::address(int network, int host) const {
  // fd5c:a9::/32 with this process's number next: concurrent test programs take different networks.
  const qint64 process = QCoreApplication::applicationPid();
  return QStringLiteral("fd5c:a9:%1:%2::%3")
      .arg(process & 0xffff, 0, 16)
      .arg(network, 0, 16)
      .arg(host + 2, 0, 16);
}

}  // namespace server_test
