/*
 * Each method hands one kind of desktop change to the service, after testing that the guarded
 * pointer has not been cleared by the server's destruction.
 */
#include "pick_photo/service/pick_server_bridge.h"

#include "pick_photo/service/pick_server_service.h"

void PickServerBridge::afterImageChange(std::int64_t projectId, std::int64_t photoId) {
  if (_server) _service.broadcastImageRow(projectId, photoId);
}

void PickServerBridge::afterProjectStructureChange(std::int64_t projectId) {
  if (_server) _service.broadcastSnapshot(projectId);
}

void PickServerBridge::afterTokenChange(std::int64_t projectId) {
  if (_server) _service.closeInvalidTokenConnections(projectId);
}
