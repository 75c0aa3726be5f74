/*
 * Forwards readiness to the given callback, the eye model to its service and each photo to the
 * engine API, awaiting each so that results and errors reach the caller.
 */
#include "smart_pick/service/sp_analysis_engine.h"

#include "bridge_client/engine_eye_smart_pick_api.h"
#include "service/native/eye_detection_service.h"

QCoro::Task<bool> SpBridgeAnalysisEngine::basicModelsReady() {
  // Calling an empty std::function would throw; having no callback counts as not ready.
  if (!_basicModelsReady) co_return false;
  co_return co_await _basicModelsReady();
}

QCoro::Task<> SpBridgeAnalysisEngine::ensureEyeModelLoaded() {
  // A fresh service each time: the load it guards is the process's one.
  EyeDetectionService service;
  auto loading = service.ensureModelLoaded();
  co_await loading;
}

QCoro::Task<bridge::SpSmartPickAnalysisOutput> SpBridgeAnalysisEngine::analyze(QString absolutePath,
                                                                              bridge::SpSmartPickAnalysisParams params) {
  auto analyzing = EngineApi::spAnalyzeImageForSmartPick(absolutePath, params);
  co_return co_await analyzing;
}
