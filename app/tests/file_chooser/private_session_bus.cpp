/*
 * Writes a bus configuration into a temporary folder, runs `dbus-daemon` on it and reads the
 * address from the daemon's output. Every early return leaves the address empty, which is how a
 * caller learns that there is no bus. The connections handed out are remembered by name and closed
 * before the daemon is stopped.
 */
#include "file_chooser/private_session_bus.h"

#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace file_chooser_test {

namespace {

// The limit of a single wait, used for each wait for output and again for the exit.
constexpr int kDaemonStartMs = 10000;

// A session bus that listens in `folder`, lets every client own and call anything, and starts nothing.
QByteArray privateBusConfig(const QString& folder) {
  return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
      .arg(folder)
      .toUtf8();
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty() || !_folder.isValid()) return;
  const QString config = _folder.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) || file.write(privateBusConfig(_folder.path())) < 0) return;
  file.close();
  _daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
  // Output can arrive in pieces, so this waits for a whole line; a timeout or an exit ends the
  // loop too.
  while (!_daemon.canReadLine() && _daemon.waitForReadyRead(kDaemonStartMs)) {
  }
  _address = QString::fromUtf8(_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
  for (const QString& name : _connections) QDBusConnection::disconnectFromBus(name);
  _daemon.terminate();
  _daemon.waitForFinished(kDaemonStartMs);
}

QDBusConnection PrivateSessionBus::connect(const QString& role) {
  // Qt returns the existing connection for a name already in use, so the UUID keeps two calls with
  // the same role separate clients.
  const QString name = role + QUuid::createUuid().toString(QUuid::Id128);
  _connections << name;
  return QDBusConnection::connectToBus(_address, name);
}

}  // namespace file_chooser_test
