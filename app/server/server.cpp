/*
 * Decides when the remote picking servers run. The public start and stop take a turn and leave the
 * work to startInTurn and stopInTurn; a withdrawn permission and a failed reachability probe both
 * switch off through setServerEnabled, which also stores the switch. Running state, binding and
 * last error are written by the work inside a turn, and listeners learn of them through changed.
 */
#include "server/server.h"

#include <QDebug>

#include "server/server_address.h"
#include "service/my_strings.h"
#include "utils/app_key_value_store.h"

namespace {

// Code "0000" without data is as inconclusive as an error code, so after true the caller may read
// the data unchecked.
bool conclusive(const Result<Ipv6PingData>& answer) {
  return (answer.code == u"0000" || answer.code == u"0") && answer.data.has_value();
}

QString bound(quint16 port, const QString& address) { return QStringLiteral("%1(%2)").arg(port).arg(address); }

}  // namespace

RemoteServerRunner::~RemoteServerRunner() = default;

Server::Server(std::function<AppKeyValueStore&()> store, RemoteServerRunner* runner, bool ipv6Enabled, QObject* parent)
    : QObject(parent), _store(std::move(store)), _runner(runner), _ipv6Enabled(ipv6Enabled) {}

Server::~Server() = default;

bool Server::serverEnabled() const {
  return _store().readBool(QString::fromLatin1(kRemoteServerEnabledKey)).value_or(false);
}

QCoro::Task<> Server::startIfEnabled() {
  if (serverEnabled()) co_await start();
}

QCoro::Task<> Server::start() {
  const AsyncTurns::Turn turn = co_await _turns.take();
  co_await startInTurn();
}

QCoro::Task<> Server::stop() {
  const AsyncTurns::Turn turn = co_await _turns.take();
  co_await stopInTurn();
}

QCoro::Task<> Server::startInTurn() {
  // The turn is already held here: calling stop() instead would wait for that same turn and never
  // go on.
  co_await stopInTurn();
  _lastError.reset();
  refreshNetworkInfo();
  // Kept apart from a conditional expression: GCC 12 mishandles temporaries beside co_await there.
  std::expected<RemoteServerBinding, QString> started = std::unexpected(QStringLiteral("远程选片服务不可用"));
  // Without a runner the prepared error stays in place and takes the failure branch below.
  if (_runner != nullptr) started = co_await _runner->start();
  if (started) {
    _binding = *started;
    _running = true;
    qDebug().noquote() << "[Server] 已启动(IPv6) HTTP=" + bound(started->httpPort, started->httpAddress) +
                              " WS=" + bound(started->wsPort, started->wsAddress);
  } else {
    _lastError = started.error();
    _running = false;
    _binding.reset();
    qWarning().noquote() << "[Server] 启动失败: " + started.error();
  }
  Q_EMIT changed();
}

QCoro::Task<> Server::stopInTurn() {
  const bool wasRunning = _running;
  if (wasRunning && _runner != nullptr) co_await _runner->stop();
  _running = false;
  _binding.reset();
  if (wasRunning) qDebug().noquote() << "[Server] 已停止";
  Q_EMIT changed();
}

QCoro::Task<> Server::setServerEnabled(bool enabled) {
  if (enabled && !_ipv6Enabled) {
    // Returns before the store is written, so a refusal leaves the persisted switch as it was.
    _lastError = QString::fromUtf8(kRefusedByConfig);
    Q_EMIT changed();
    co_return;
  }
  // Stored before the servers start: the switch stays on when binding fails, and startIfEnabled
  // tries again later.
  _store().write(QString::fromLatin1(kRemoteServerEnabledKey), enabled);
  if (!enabled) _ipv6Reachable.reset();
  if (enabled)
    co_await start();
  else
    co_await stop();
  Q_EMIT changed();
}

QCoro::Task<> Server::applySystemConfig(QMap<QString, QString> config) {
  MyStrings::applySystemConfig(config);
  const auto ipv6 = config.constFind(QStringLiteral("ipv6_enable"));
  // A configuration without the key leaves the permission alone; a value other than "1", an empty
  // one included, withdraws it.
  if (ipv6 == config.constEnd()) co_return;
  const bool allowed = *ipv6 == QLatin1String("1");
  if (allowed == _ipv6Enabled) co_return;
  _ipv6Enabled = allowed;
  // Passes although the permission is already gone, since setServerEnabled refuses only enabling.
  // Regaining the permission does not switch anything back on.
  if (!allowed && serverEnabled()) co_await setServerEnabled(false);
  Q_EMIT changed();
}

QCoro::Task<> Server::refreshSystemConfig() {
  if (!_seams.fetchSystemConfig) co_return;
  co_await applySystemConfig(co_await _seams.fetchSystemConfig());
}

void Server::refreshNetworkInfo() {
  std::optional<QString> address = _seams.addressOverride ? _seams.addressOverride() : std::nullopt;
  if (!address) address = pickPreferredGlobalIpv6(_seams.listAddresses ? _seams.listAddresses() : std::nullopt);
  _preferredIpv6 = address;
  Q_EMIT changed();
}

QCoro::Task<> Server::switchOff(const char* logLine, const char* warning) {
  qWarning().noquote() << logLine;
  co_await setServerEnabled(false);
  if (_seams.showWarning) _seams.showWarning(QString::fromUtf8(warning));
}

QCoro::Task<Result<Ipv6PingData>> Server::pingIpv6(QString address) {
  if (!_seams.pingIpv6) co_return Result<Ipv6PingData>{.code = QStringLiteral("-1"), .message = QStringLiteral("无法检测外网"), .data = {}};
  auto asking = _seams.pingIpv6(std::move(address));
  co_return co_await asking;
}

QCoro::Task<> Server::probeIpv6Reachability() {
  if (!serverEnabled()) {
    _ipv6Reachable.reset();
    Q_EMIT changed();
    co_return;
  }
  refreshNetworkInfo();
  // An override may give an empty text, which counts as having no address.
  if (!_preferredIpv6 || _preferredIpv6->isEmpty()) {
    co_await switchOff("[Server] 未检测到公网 IPv6，已自动关闭远程选片", kNoPublicIpv6);
    co_return;
  }
  std::optional<Result<Ipv6PingData>> answer;
  if (_seams.pingIpv6) {
    // A ping that throws leaves the answer empty and is treated as inconclusive: the verdict is
    // cleared and the servers keep running.
    try {
      answer = co_await _seams.pingIpv6(*_preferredIpv6);
    } catch (const std::exception& error) {
      qWarning().noquote() << "[Server] IPv6 探测应答无法读取:" << error.what();
    }
  }
  if (!answer || !conclusive(*answer)) {
    _ipv6Reachable.reset();
    Q_EMIT changed();
    co_return;
  }
  _ipv6Reachable = answer->data->reachable;
  Q_EMIT changed();
  // The false verdict is announced above because switching off goes through
  // setServerEnabled(false), which clears it again.
  if (!*_ipv6Reachable) co_await switchOff("[Server] IPv6 外网不可达，已自动关闭远程选片", kUnreachable);
}
