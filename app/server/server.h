// The client-selection server's controller as start-up and the system configuration use it: it starts
// the servers only when the user switched them on ("remote_server_enabled"), and it follows the system
// configuration's download host and IPv6 switch.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class AppKeyValueStore;

inline constexpr char kRemoteServerEnabledKey[] = "remote_server_enabled";

// The HTTP and WebSocket servers themselves.
class APP_EXPORT RemoteServerRunner {
 public:
  virtual ~RemoteServerRunner();
  virtual QCoro::Task<> start(bool ipv6) = 0;
  virtual QCoro::Task<> stop() = 0;
};

class APP_EXPORT Server : public QObject {
  Q_OBJECT

 public:
  // `runner` may be null while no server is available: the switch is then kept but nothing starts.
  Server(std::function<AppKeyValueStore&()> store, RemoteServerRunner* runner, bool ipv6Enabled = true,
         QObject* parent = nullptr);

  // Starts the servers when the stored switch is true; otherwise nothing.
  QCoro::Task<> startIfEnabled();
  // "dn_host" becomes the model download host; "ipv6_enable" sets the IPv6 switch to whether it is "1",
  // and turning it off switches a switched-on server off (stopped and stored). Notifies when the IPv6
  // switch changed.
  QCoro::Task<> applySystemConfig(QMap<QString, QString> config);

  bool ipv6Enabled() const { return _ipv6Enabled; }
  bool isRunning() const { return _running; }
  bool isSwitchedOn() const;

 Q_SIGNALS:
  void changed();

 private:
  std::function<AppKeyValueStore&()> _store;
  RemoteServerRunner* _runner;
  bool _ipv6Enabled;
  bool _running = false;
};
