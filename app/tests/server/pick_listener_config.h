// The listeners of the pick service on [::1] at ports the system picks, serving the web folder given.
#pragma once

#include <QHostAddress>
#include <QString>

#include "pick_photo/service/pick_server_service.h"
#include "server/listener_server_runner.h"

namespace server_test {

inline ListenerServerConfig pickListenerConfig(PickServerService& service, const QString& webFolder) {
  ListenerServerConfig config;
  config.address = QHostAddress(QStringLiteral("::1"));
  config.httpPort = 0;
  config.wsPort = 0;
  config.webFolder = webFolder;
  config.ws = service.buildWsHandler();
  config.releaseConnections = [&service] { service.dispose(); };
  return config;
}

}  // namespace server_test
