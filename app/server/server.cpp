#include "server/server.h"

#include <QDebug>

#include "service/my_strings.h"
#include "utils/app_key_value_store.h"

RemoteServerRunner::~RemoteServerRunner() = default;

Server::Server(std::function<AppKeyValueStore&()> store, RemoteServerRunner* runner, bool ipv6Enabled, QObject* parent)
    : QObject(parent), _store(std::move(store)), _runner(runner), _ipv6Enabled(ipv6Enabled) {}

bool Server::isSwitchedOn() const {
  return _store().readBool(QString::fromLatin1(kRemoteServerEnabledKey)).value_or(false);
}

QCoro::Task<> Server::startIfEnabled() {
  if (!isSwitchedOn() || _running) co_return;
  if (_runner == nullptr) {
    qWarning().noquote() << "[Server] 远程选片服务不可用，已跳过启动";
    co_return;
  }
  co_await _runner->start(_ipv6Enabled);
  _running = true;
}

QCoro::Task<> Server::applySystemConfig(QMap<QString, QString> config) {
  MyStrings::applySystemConfig(config);
  const auto ipv6 = config.constFind(QStringLiteral("ipv6_enable"));
  if (ipv6 == config.constEnd()) co_return;
  const bool enabled = *ipv6 == QLatin1String("1");
  if (enabled == _ipv6Enabled) co_return;
  _ipv6Enabled = enabled;
  if (!enabled && isSwitchedOn()) {
    if (_running && _runner != nullptr) co_await _runner->stop();
    _running = false;
    _store().write(QString::fromLatin1(kRemoteServerEnabledKey), false);
  }
  Q_EMIT changed();
}
