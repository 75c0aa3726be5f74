// The listeners of the pick service on `address` ([::1] unless given) at ports the system picks, serving the
// web folder given.
#pragma once

#include <QHostAddress>
#include <QString>

#include "pick_photo/service/pick_server_service.h"
#include "server/listener_server_runner.h"

namespace server_test {

inline ListenerServerConfig pickListenerConfig(PickServerService& service, const QString& webFolder,
                                               const QHostAddress& address = QHostAddress(QStringLiteral("::1"))) {
  ListenerServerConfig config;
  config.address = address;
  config.httpPort = 0;
  config.wsPort = 0;
  config.webFolder = webFolder;
  config.ws = service.buildWsHandler();
  config.releaseConnections = [&service] { service.dispose(); };
  return config;
}

}  // namespace server_test
