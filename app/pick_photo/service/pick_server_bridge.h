// What the desktop calls after it changed pick data, so that the browsers picking the project see it: one
// photo's patch, the whole project's snapshot, or, after a link was revoked or its expiry changed, the
// close of the connections whose link no longer validates. Nothing happens while no server exists.
#pragma once

#include <QPointer>

#include <cstdint>

#include "app_export.h"
#include "server/server.h"

class PickServerService;

class APP_EXPORT PickServerBridge {
 public:
  PickServerBridge(PickServerService& service, QPointer<Server> server) : _service(service), _server(std::move(server)) {}

  void afterImageChange(std::int64_t projectId, std::int64_t photoId);
  void afterProjectStructureChange(std::int64_t projectId);
  void afterTokenChange(std::int64_t projectId);

 private:
  PickServerService& _service;
  QPointer<Server> _server;
};
