// The pick page's seams on the app's own services: photo sizes from the engine library and the notices to
// the pick server's browsers.
#pragma once

#include <QPointer>

#include "pick_photo/controller/pp_pick_seams.h"
#include "pick_photo/service/pick_server_bridge.h"

class EngineApiClient;

class APP_EXPORT PpEnginePhotoSizes final : public PpPhotoSizes {
 public:
  explicit PpEnginePhotoSizes(EngineApiClient& engine) : _engine(engine) {}
  // None when the engine is not ready or cannot read the file.
  QCoro::Task<std::optional<QSize>> pixelSize(QString path) override;

 private:
  EngineApiClient& _engine;
};

class APP_EXPORT PpBridgeServerNotices final : public PpPickServerNotices {
 public:
  PpBridgeServerNotices(PickServerService& service, QPointer<Server> server) : _bridge(service, std::move(server)) {}
  void afterImageChange(std::int64_t projectId, std::int64_t photoId) override {
    _bridge.afterImageChange(projectId, photoId);
  }
  void afterProjectStructureChange(std::int64_t projectId) override { _bridge.afterProjectStructureChange(projectId); }

 private:
  PickServerBridge _bridge;
};
