#include "group_photo_roster/controller/gpr_detail_engine.h"

#include "bridge_client/engine_image_tools_api.h"
#include "service/native/face_cluster_service.h"

GprDetailEngine::~GprDetailEngine() = default;

QCoro::Task<bridge::ImageDimensions> GprDetailEngineClient::imageDimensions(QString path) {
  EngineImageToolsApi api(*_client);
  co_return co_await api.getImageDimensions(path);
}

QCoro::Task<> GprDetailEngineClient::cancelAllFaceTasks() {
  // The count of stopped tasks is of no use to the roster.
  (void)co_await FaceClusterService(*_client).cancelAllFaceTasks();
}
