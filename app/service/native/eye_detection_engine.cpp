#include "service/native/eye_detection_engine.h"

#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_system_api.h"
#include "service/ai_model/model_bundle_files.h"
#include "utils/app_paths.h"

QCoro::Task<MissingModelFiles> EyeDetectionBridgeEngine::missingModelFiles(QStringList urls, QString folderKey) {
  return missingFolderModelFiles(std::move(urls), std::move(folderKey));
}

QCoro::Task<QString> EyeDetectionBridgeEngine::resolveModelFile(QString relativePath) {
  return AppPaths::resolveModelFile(std::move(relativePath));
}

QCoro::Task<> EyeDetectionBridgeEngine::loadModel(QString modelId, QString modelPath, QString relativePath) {
  // Awaited here: the engine call may hold on to its arguments until it completes.
  auto loading = EngineApi::loadModel(modelId, modelPath, relativePath);
  co_await loading;
}

QCoro::Task<bridge::EyeStateResult> EyeDetectionBridgeEngine::detectEyeState(QString imagePath, float openThreshold) {
  auto detecting = EngineApi::detectEyeState(imagePath, openThreshold);
  co_return co_await detecting;
}
