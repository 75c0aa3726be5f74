// The client-selection server manager: the user's persisted switch ("remote_server_enabled"), the system
// configuration's permission, the machine's preferred global IPv6 address, the verdict of the cloud's
// reachability ping, and the HTTP and WebSocket servers behind `RemoteServerRunner`. Every change of its
// state emits `changed`. Start and stop take turns: one that comes while another runs waits for it.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

#include "app_export.h"
#include "entity/ipv6_ping_data.h"
#include "service/api/result.h"
#include "utils/async_turns.h"

class AppKeyValueStore;

inline constexpr char kRemoteServerEnabledKey[] = "remote_server_enabled";

// Where the two servers were bound: port and address of each.
struct APP_EXPORT RemoteServerBinding {
  quint16 httpPort = 0;
  QString httpAddress;
  quint16 wsPort = 0;
  QString wsAddress;
};

// The HTTP and WebSocket servers themselves.
class APP_EXPORT RemoteServerRunner {
 public:
  virtual ~RemoteServerRunner();
  // Binds both; on a failure closes whichever was bound and gives the error's text.
  virtual QCoro::Task<std::expected<RemoteServerBinding, QString>> start() = 0;
  // Drops every open connection and closes both.
  virtual QCoro::Task<> stop() = 0;
};

// What the manager asks of the machine and the cloud; each may be left empty for "nothing there".
struct APP_EXPORT ServerNetworkSeams {
  // The machine's addresses without loopback and link-local ones; none when the listing failed.
  std::function<std::optional<QStringList>()> listAddresses;
  // Replaces the preferred address when it gives one (development without a public IPv6 address).
  std::function<std::optional<QString>()> addressOverride;
  std::function<QCoro::Task<QMap<QString, QString>>()> fetchSystemConfig;
  std::function<QCoro::Task<Result<Ipv6PingData>>(QString address)> pingIpv6;
  std::function<void(QString text)> showWarning;
};

class APP_EXPORT Server : public QObject {
  Q_OBJECT

 public:
  static constexpr char kRefusedByConfig[] = "系统配置已关闭本机直连（IPv6）";
  static constexpr char kNoPublicIpv6[] = "未检测到公网 IPv6，远程选片已自动关闭";
  static constexpr char kUnreachable[] = "IPv6 外网不可达，远程选片已自动关闭";

  // `runner` may be null while no server is available: starting then fails with a text in `lastError`.
  Server(std::function<AppKeyValueStore&()> store, RemoteServerRunner* runner, bool ipv6Enabled = true,
         QObject* parent = nullptr);
  ~Server() override;

  void setNetworkSeams(ServerNetworkSeams seams) { _seams = std::move(seams); }

  // The persisted switch; throws the state error of a store not yet opened.
  bool serverEnabled() const;
  bool isSwitchedOn() const { return serverEnabled(); }
  bool isRunning() const { return _running; }
  bool ipv6EnabledByConfig() const { return _ipv6Enabled; }
  bool ipv6Enabled() const { return _ipv6Enabled; }
  std::optional<QString> preferredIpv6() const { return _preferredIpv6; }
  std::optional<QString> lastError() const { return _lastError; }
  std::optional<bool> ipv6Reachable() const { return _ipv6Reachable; }
  std::optional<RemoteServerBinding> binding() const { return _binding; }

  QCoro::Task<> startIfEnabled();
  // Stops, then binds both servers; a failure is kept in `lastError` and the switch is left as it is.
  QCoro::Task<> start();
  QCoro::Task<> stop();
  // Refused with `kRefusedByConfig` in `lastError` while the configuration forbids direct connections.
  QCoro::Task<> setServerEnabled(bool enabled);
  // "dn_host" goes to the shared text overrides; "ipv6_enable" sets the permission to whether it is "1",
  // and withdrawing it switches remote picking off.
  QCoro::Task<> applySystemConfig(QMap<QString, QString> config);
  QCoro::Task<> refreshSystemConfig();
  void refreshNetworkInfo();
  // Switches remote picking off when there is no public address or the cloud finds it unreachable; an
  // inconclusive answer changes nothing but the verdict.
  QCoro::Task<> probeIpv6Reachability();
  // Asks the cloud whether the address is reachable from outside, changing nothing here; without a way to ask,
  // an answer with the code "-1" and no data.
  QCoro::Task<Result<Ipv6PingData>> pingIpv6(QString address);

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> startInTurn();
  QCoro::Task<> stopInTurn();
  QCoro::Task<> switchOff(const char* logLine, const char* warning);

  std::function<AppKeyValueStore&()> _store;
  RemoteServerRunner* _runner;
  ServerNetworkSeams _seams;
  AsyncTurns _turns;
  bool _ipv6Enabled;
  bool _running = false;
  std::optional<RemoteServerBinding> _binding;
  std::optional<QString> _preferredIpv6;
  std::optional<QString> _lastError;
  std::optional<bool> _ipv6Reachable;
};
