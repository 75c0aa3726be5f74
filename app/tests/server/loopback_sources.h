// Extra IPv6 addresses on the loopback device, for tests that need peers from several source networks:
// `networks` /64s of a unique local prefix of this process, `hosts` addresses in each, removed again when
// the object goes. Adding them takes root (CAP_NET_ADMIN) and iproute2; where the machine refuses,
// failure() says why (a test skips, a benchmark reports the figure not measured).
#pragma once

#include <QString>
#include <QStringList>

namespace server_test {

class LoopbackSources {
 public:
  LoopbackSources(int networks, int hosts);
  ~LoopbackSources();
  LoopbackSources(const LoopbackSources&) = delete;
  LoopbackSources& operator=(const LoopbackSources&) = delete;

  bool ready() const { return _failure.isEmpty(); }
  const QString& failure() const { return _failure; }
  // Host `host` (from 0) of network `network` (from 0).
  QString address(int network, int host) const;

 private:
  QString _failure;
  QStringList _added;
};

}  // namespace server_test
