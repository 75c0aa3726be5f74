// The engine's closed-eye checks and the smart pick analysis of one photo.
#pragma once

#include <QString>
#include <bridge/records/eye.h>
#include <bridge/records/face.h>
#include <bridge/records/cluster.h>
#include <bridge/records/smart_pick.h>
#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

// Calls on the client; each sends its arguments before it returns. All may fail with the engine's text.
class APP_EXPORT EngineEyeSmartPickApi {
 public:
  // The eye-open probability below which an eye counts as closed, for checks of given face boxes.
  static constexpr float kFaceBoxesOpenThreshold = 0.9f;

  explicit EngineEyeSmartPickApi(EngineApiClient& client) : _client(&client) {}

  // Finds the faces of the photo and judges their eyes with openThreshold (the engine replaces a value outside
  // 0..1, bounds excluded, by 0.9). Fails with "人脸检测模型未加载" without the face detection model.
  QCoro::Task<bridge::EyeStateResult> detectEyeState(const QString& imagePath, float openThreshold);
  // Judges the eyes of each box in order at kFaceBoxesOpenThreshold, streaming "eye_detection" progress; once
  // the stream has ended, takeEyeStateDetectionResultForFaceBoxes takes the result.
  EngineStream<bridge::ClusterProgress> detectEyeStateAndMinOpenForFaceBboxesWithProgress(
      const QString& imagePath, const std::vector<bridge::FaceBox>& faceBoxes);
  // The checks that params switches on, on one photo; every field goes out as given.
  QCoro::Task<bridge::SpSmartPickAnalysisOutput> spAnalyzeImageForSmartPick(
      const QString& imagePath, const bridge::SpSmartPickAnalysisParams& params);
  // The result of the last face-box check; the engine gives it up, so a second call fails with "无闭眼检测结果".
  QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateDetectionResultForFaceBoxes();

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once and
// sends nothing.
namespace EngineApi {

APP_EXPORT QCoro::Task<bridge::EyeStateResult> detectEyeState(const QString& imagePath, float openThreshold);
APP_EXPORT EngineStream<bridge::ClusterProgress> detectEyeStateAndMinOpenForFaceBboxesWithProgress(
    const QString& imagePath, const std::vector<bridge::FaceBox>& faceBoxes);
APP_EXPORT QCoro::Task<bridge::SpSmartPickAnalysisOutput> spAnalyzeImageForSmartPick(
    const QString& imagePath, const bridge::SpSmartPickAnalysisParams& params);
APP_EXPORT QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateDetectionResultForFaceBoxes();

}  // namespace EngineApi
