/*
 * Forwards the eye-state call to the bridge client's EngineApi and hands back its answer
 * unchanged.
 */
#include "service/native/eye_detection_engine.h"

#include "bridge_client/engine_eye_smart_pick_api.h"

QCoro::Task<bridge::EyeStateResult> EyeDetectionBridgeEngine::detectEyeState(QString imagePath, float openThreshold) {
  auto detecting = EngineApi::detectEyeState(imagePath, openThreshold);
  co_return co_await detecting;
}
