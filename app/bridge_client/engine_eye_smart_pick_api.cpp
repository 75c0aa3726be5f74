/*
 * Passes the app's eye checks and smart pick analysis to the engine client, turning the photo path
 * into UTF-8 and naming the engine function by its FunctionId. Replies are bridge records and go
 * back unconverted. The face-box check comes in two steps: a stream that carries progress, then a
 * separate take of the result once the stream has ended. The free functions at the end build a
 * short-lived API object on the shared client and forward to it.
 */
#include "bridge_client/engine_eye_smart_pick_api.h"

#include <bridge/declarations/eyes_smart_pick.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"

using bridge::FunctionId;

QCoro::Task<bridge::EyeStateResult> EngineEyeSmartPickApi::detectEyeState(const QString& imagePath,
                                                                         float openThreshold) {
  return _client->call<FunctionId::detect_eye_state>(imagePath.toStdString(), openThreshold);
}

EngineStream<bridge::ClusterProgress> EngineEyeSmartPickApi::detectEyeStateAndMinOpenForFaceBboxesWithProgress(
    const QString& imagePath, const std::vector<bridge::FaceBox>& faceBoxes) {
  // kStreamSink holds the place of the progress sink in the engine's argument list, here between
  // the boxes and the threshold, so the order must stay as it is.
  return _client->callStream<FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress>(
      imagePath.toStdString(), faceBoxes, kStreamSink, kFaceBoxesOpenThreshold);
}

QCoro::Task<bridge::SpSmartPickAnalysisOutput> EngineEyeSmartPickApi::spAnalyzeImageForSmartPick(
    const QString& imagePath, const bridge::SpSmartPickAnalysisParams& params) {
  return _client->call<FunctionId::sp_analyze_image_for_smart_pick>(imagePath.toStdString(), params);
}

QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> EngineEyeSmartPickApi::takeEyeStateDetectionResultForFaceBoxes() {
  return _client->call<FunctionId::take_eye_state_detection_result_for_face_boxes>();
}

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineEyeSmartPickApi eyeSmartPickApi() { return EngineEyeSmartPickApi(engineClient()); }

}  // namespace

QCoro::Task<bridge::EyeStateResult> detectEyeState(const QString& imagePath, float openThreshold) {
  // The API object dies with this statement, before the task is awaited. That works because the
  // member is no coroutine: it returns the client's task and nothing refers back to the object.
  return eyeSmartPickApi().detectEyeState(imagePath, openThreshold);
}

EngineStream<bridge::ClusterProgress> detectEyeStateAndMinOpenForFaceBboxesWithProgress(
    const QString& imagePath, const std::vector<bridge::FaceBox>& faceBoxes) {
  return eyeSmartPickApi().detectEyeStateAndMinOpenForFaceBboxesWithProgress(imagePath, faceBoxes);
}

QCoro::Task<bridge::SpSmartPickAnalysisOutput> spAnalyzeImageForSmartPick(
    const QString& imagePath, const bridge::SpSmartPickAnalysisParams& params) {
  return eyeSmartPickApi().spAnalyzeImageForSmartPick(imagePath, params);
}

QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateDetectionResultForFaceBoxes() {
  return eyeSmartPickApi().takeEyeStateDetectionResultForFaceBoxes();
}

}  // namespace EngineApi
