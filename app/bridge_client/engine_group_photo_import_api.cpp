/*
 * Forwards group photo import work to the engine client: face landmarks, eye state, the import
 * pipeline, model warm-up and cancelling. Single calls return the client's task directly, while
 * the two batch jobs return a progress stream whose outputs a separate take call collects
 * afterwards. The free functions in EngineApi build a short-lived wrapper around the process-wide
 * client for each call and pass their arguments through unchanged.
 */
#include "bridge_client/engine_group_photo_import_api.h"

#include <bridge/declarations/eyes_smart_pick.h>
#include <bridge/declarations/group_photo_import.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"

using bridge::FunctionId;

// Both streaming jobs keep their outputs, per-photo failures included, for the take that follows the stream.

QCoro::Task<uint64_t> EngineGroupPhotoImportApi::cancelOgpImportTasks() {
  // Handing back the client's task without co_await keeps this a plain function, so no coroutine
  // frame holds `this`. The EngineApi functions call it on a temporary that is gone once they
  // return; a co_await here that then used _client could outlive it.
  return _client->call<FunctionId::cancel_ogp_import_tasks>();
}

EngineStream<bridge::ClusterProgress> EngineGroupPhotoImportApi::detectOgpEyeStateBatchWithProgress(
    const std::vector<bridge::OgpEyeBatchInput>& inputs) {
  // The stream yields progress only; drain it, then call takeOgpEyeStateBatchResult for the
  // outputs. The eye threshold is fixed here, not chosen by the caller.
  return _client->callStream<FunctionId::detect_ogp_eye_state_batch_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, inputs, kStreamSink, kOpenThreshold);
}

QCoro::Task<bridge::ImageFaceResult> EngineGroupPhotoImportApi::ogpEnrichImageFaceResultWithLandmarks106(
    const bridge::ImageFaceResult& faceResult) {
  return _client->call<FunctionId::ogp_enrich_image_face_result_with_landmarks106>(faceResult);
}

EngineStream<bridge::OgpImportImageProgress> EngineGroupPhotoImportApi::ogpRunImportPipelineBatchWithProgress(
    const std::vector<bridge::OgpImportPipelineImageInput>& images, bool detectClosedEyes,
    double faceQualityThreshold) {
  // Arguments are positional, and the sink comes last here but before the threshold in the eye
  // batch. The quality threshold narrows to single precision, so 0.1 is sent as about 0.100000001.
  return _client->callStream<FunctionId::ogp_run_import_pipeline_batch_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, images, kOpenThreshold, detectClosedEyes,
      static_cast<float>(faceQualityThreshold), kStreamSink);
}

QCoro::Task<bridge::OgpImportPipelineBatchOutput> EngineGroupPhotoImportApi::ogpTakeImportPipelineBatchResult() {
  return _client->call<FunctionId::ogp_take_import_pipeline_batch_result>();
}

QCoro::Task<> EngineGroupPhotoImportApi::ogpWarmupImportModels() {
  return _client->call<FunctionId::ogp_warmup_import_models>();
}

QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> EngineGroupPhotoImportApi::takeOgpEyeStateBatchResult() {
  return _client->call<FunctionId::take_ogp_eye_state_batch_result>();
}

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineGroupPhotoImportApi groupPhotoImportApi() { return EngineGroupPhotoImportApi(engineClient()); }

}  // namespace

// Since this is no coroutine, a missing client throws at the call itself, before there is a task
// to await.
QCoro::Task<uint64_t> cancelOgpImportTasks() { return groupPhotoImportApi().cancelOgpImportTasks(); }

EngineStream<bridge::ClusterProgress> detectOgpEyeStateBatchWithProgress(
    const std::vector<bridge::OgpEyeBatchInput>& inputs) {
  return groupPhotoImportApi().detectOgpEyeStateBatchWithProgress(inputs);
}

QCoro::Task<bridge::ImageFaceResult> ogpEnrichImageFaceResultWithLandmarks106(
    const bridge::ImageFaceResult& faceResult) {
  return groupPhotoImportApi().ogpEnrichImageFaceResultWithLandmarks106(faceResult);
}

EngineStream<bridge::OgpImportImageProgress> ogpRunImportPipelineBatchWithProgress(
    const std::vector<bridge::OgpImportPipelineImageInput>& images, bool detectClosedEyes,
    double faceQualityThreshold) {
  return groupPhotoImportApi().ogpRunImportPipelineBatchWithProgress(images, detectClosedEyes, faceQualityThreshold);
}

QCoro::Task<bridge::OgpImportPipelineBatchOutput> ogpTakeImportPipelineBatchResult() {
  return groupPhotoImportApi().ogpTakeImportPipelineBatchResult();
}

QCoro::Task<> ogpWarmupImportModels() { return groupPhotoImportApi().ogpWarmupImportModels(); }

QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeOgpEyeStateBatchResult() {
  return groupPhotoImportApi().takeOgpEyeStateBatchResult();
}

}  // namespace EngineApi
