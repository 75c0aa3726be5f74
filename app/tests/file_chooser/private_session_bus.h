// A D-Bus daemon of the test's own, with no services to start on demand, so that what a test finds on the
// bus is only what it put there (never the machine's portal).
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace file_chooser_test {

class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // Empty when the daemon did not start.
  QString address() const { return _address; }
  // A connection of its own to the bus, as a separate client (its own unique name).
  QDBusConnection connect(const QString& role);

 private:
  QTemporaryDir _folder;
  QProcess _daemon;
  QString _address;
  QStringList _connections;
};

}  // namespace file_chooser_test
