// The engine's calls with which the best group photo analyses its shots: the import batch and its result,
// warming up and cancelling imports, the closed-eye check of stored faces, and 106 points for one photo's faces.
#pragma once

#include <bridge/records/cluster.h>
#include <bridge/records/eye.h>
#include <bridge/records/face.h>
#include <bridge/records/group_photo_import.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

// Calls on the client; each sends its arguments before it returns. All but ogpWarmupImportModels may fail
// with the engine's text.
class APP_EXPORT EngineGroupPhotoImportApi {
 public:
  // The eye-open probability below which an eye counts as closed, in both the import and the eye batch.
  static constexpr float kOpenThreshold = 0.9f;

  explicit EngineGroupPhotoImportApi(EngineApiClient& client) : _client(&client) {}

  // Marks every running import cancelled and waits (about 3 s at most) until they have ended: 0 when none was
  // running, else the milliseconds the engine waited.
  QCoro::Task<uint64_t> cancelOgpImportTasks();
  // Judges the eyes of each photo's boxes at kOpenThreshold, streaming progress; once the stream has ended,
  // takeOgpEyeStateBatchResult takes the per-photo outputs.
  EngineStream<bridge::ClusterProgress> detectOgpEyeStateBatchWithProgress(
      const std::vector<bridge::OgpEyeBatchInput>& inputs);
  // The same result with 106 points on every face. Fails with "106关键点模型未加载" without the landmark model.
  QCoro::Task<bridge::ImageFaceResult> ogpEnrichImageFaceResultWithLandmarks106(
      const bridge::ImageFaceResult& faceResult);
  // Analyses the photos with one progress item per step of each photo; eyes are judged at kOpenThreshold when
  // detectClosedEyes. Once the stream has ended, ogpTakeImportPipelineBatchResult takes the output.
  EngineStream<bridge::OgpImportImageProgress> ogpRunImportPipelineBatchWithProgress(
      const std::vector<bridge::OgpImportPipelineImageInput>& images, bool detectClosedEyes,
      double faceQualityThreshold);
  // The output of the last import; the engine gives it up, so a second call fails with "无 OGP 导入流水线结果".
  QCoro::Task<bridge::OgpImportPipelineBatchOutput> ogpTakeImportPipelineBatchResult();
  // Prepares the import's shared state ahead of the first batch; never fails.
  QCoro::Task<> ogpWarmupImportModels();
  // The outputs of the last eye batch, in input order; the engine gives them up, so a second call fails with
  // "无 OGP 闭眼批量检测结果".
  QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeOgpEyeStateBatchResult();

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once and
// sends nothing.
namespace EngineApi {

APP_EXPORT QCoro::Task<uint64_t> cancelOgpImportTasks();
APP_EXPORT EngineStream<bridge::ClusterProgress> detectOgpEyeStateBatchWithProgress(
    const std::vector<bridge::OgpEyeBatchInput>& inputs);
APP_EXPORT QCoro::Task<bridge::ImageFaceResult> ogpEnrichImageFaceResultWithLandmarks106(
    const bridge::ImageFaceResult& faceResult);
APP_EXPORT EngineStream<bridge::OgpImportImageProgress> ogpRunImportPipelineBatchWithProgress(
    const std::vector<bridge::OgpImportPipelineImageInput>& images, bool detectClosedEyes,
    double faceQualityThreshold);
APP_EXPORT QCoro::Task<bridge::OgpImportPipelineBatchOutput> ogpTakeImportPipelineBatchResult();
APP_EXPORT QCoro::Task<> ogpWarmupImportModels();
APP_EXPORT QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeOgpEyeStateBatchResult();

}  // namespace EngineApi
