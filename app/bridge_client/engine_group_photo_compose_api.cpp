#include "bridge_client/engine_group_photo_compose_api.h"

#include <bridge/declarations/group_photo_compose.h>

#include <optional>
#include <string>
#include <utility>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_ogp_preview_marker.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

QCoro::Task<QByteArray> asPackedOrPreviewError(QCoro::Task<std::vector<uint8_t>> reply) {
  const std::vector<uint8_t> bytes = co_await reply;
  co_return ogpPackedOrPreviewError(bytes);
}

// A coroutine of its own, holding the client and its arguments by value: the API object that starts it may be a
// temporary (the forwarders make one per call).
QCoro::Task<QByteArray> composePreviewUnderSlotLock(EngineApiClient* client, std::string basePath,
                                                    std::vector<bridge::OgpFusionComposeStep> steps,
                                                    OgpComposeProgressFn onProgress) {
  auto locking = client->heldResultLock(EngineHeldSlot::preview).acquire();
  const EngineHeldResultLock::Guard guard = co_await locking;
  auto stream = client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath, steps, kStreamSink);
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) {
    if (onProgress) onProgress(*item);
  }
  auto taking = asPackedOrPreviewError(client->call<FunctionId::take_optimal_group_photo_preview_batch_result>());
  co_return co_await taking;
}

}  // namespace

bridge::FaceBox ogpRectToFaceBox(const OgpRectF& rect) {
  return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
          static_cast<float>(rect.height)};
}

QCoro::Task<> EngineGroupPhotoComposeApi::clearOptimalGroupPhotoLayerCache() {
  return _client->call<FunctionId::clear_optimal_group_photo_layer_cache>();
}

QCoro::Task<> EngineGroupPhotoComposeApi::optimalGroupPhotoClearPreviewBaseCache() {
  return _client->call<FunctionId::optimal_group_photo_clear_preview_base_cache>();
}

EngineStream<bridge::ClusterProgress>
EngineGroupPhotoComposeApi::optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps, const QString& outputPath,
    uint32_t maxLongSide, uint32_t quality) {
  return _client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_jpeg_with_progress>(
      EngineApiClient::StreamOutcome::inReply, basePath.toStdString(), steps, outputPath.toStdString(), maxLongSide,
      quality, kStreamSink);
}

EngineStream<bridge::ClusterProgress>
EngineGroupPhotoComposeApi::optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps) {
  return _client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath.toStdString(), steps, kStreamSink);
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::takeOptimalGroupPhotoPreviewBatchResult() {
  return asPackedOrPreviewError(_client->call<FunctionId::take_optimal_group_photo_preview_batch_result>());
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::composeFusionTimelinePreview(
    const QString& basePath, std::vector<bridge::OgpFusionComposeStep> steps, OgpComposeProgressFn onProgress) {
  return composePreviewUnderSlotLock(_client, basePath.toStdString(), std::move(steps), std::move(onProgress));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoExpressionEditCropPreview(
    const QString& imagePath, const bridge::FaceDetection& face, const bridge::OgpExpressionControls& controls,
    float faceSharpenAmount) {
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_expression_edit_crop_preview>(
      imagePath.toStdString(), face, controls, faceSharpenAmount));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoExpressionEditSourceCropPreview(
    const QString& imagePath, const bridge::FaceDetection& face, float cropScale) {
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_expression_edit_source_crop_preview>(
      imagePath.toStdString(), face, cropScale));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoLoadFusedPreviewJpegToPacked(
    const QString& jpegPath, uint32_t width, uint32_t height) {
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed>(
      jpegPath.toStdString(), width, height));
}

QCoro::Task<bridge::OgpInpaintFusionRoiResult> EngineGroupPhotoComposeApi::optimalGroupPhotoPrepareInpaintFusionRoi(
    const QString& imagePath, const QString& restoreSourcePath, uint32_t width, uint32_t height, float previewWidth,
    float previewHeight, const OgpRectF& roi, const std::vector<bridge::OgpReplaceOp>& ops,
    const std::vector<bridge::OgpCloneStampStroke>& strokes) {
  return _client->call<FunctionId::optimal_group_photo_prepare_inpaint_fusion_roi>(
      imagePath.toStdString(), restoreSourcePath.toStdString(), width, height, previewWidth, previewHeight,
      ogpRectToFaceBox(roi), ops, strokes);
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::optimalGroupPhotoWarmLpLandmarks(const QString& imagePath,
                                                                                  const bridge::FaceDetection& face,
                                                                                  bool isTarget) {
  return EngineResults::asString(
      _client->call<FunctionId::optimal_group_photo_warm_lp_landmarks>(imagePath.toStdString(), face, isTarget));
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::optimalGroupPhotoWarmPreviewBase(const QString& imagePath) {
  return EngineResults::asString(
      _client->call<FunctionId::optimal_group_photo_warm_preview_base>(imagePath.toStdString()));
}

namespace EngineApi {
namespace {

// Throws EngineStateError before initEngineLib.
EngineGroupPhotoComposeApi groupPhotoComposeApi() { return EngineGroupPhotoComposeApi(engineClient()); }

}  // namespace

QCoro::Task<> clearOptimalGroupPhotoLayerCache() { return groupPhotoComposeApi().clearOptimalGroupPhotoLayerCache(); }

QCoro::Task<> optimalGroupPhotoClearPreviewBaseCache() {
  return groupPhotoComposeApi().optimalGroupPhotoClearPreviewBaseCache();
}

EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps, const QString& outputPath,
    uint32_t maxLongSide, uint32_t quality) {
  return groupPhotoComposeApi().optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
      basePath, steps, outputPath, maxLongSide, quality);
}

EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps) {
  return groupPhotoComposeApi().optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(basePath, steps);
}

QCoro::Task<QByteArray> takeOptimalGroupPhotoPreviewBatchResult() {
  return groupPhotoComposeApi().takeOptimalGroupPhotoPreviewBatchResult();
}

QCoro::Task<QByteArray> composeFusionTimelinePreview(const QString& basePath,
                                                     std::vector<bridge::OgpFusionComposeStep> steps,
                                                     OgpComposeProgressFn onProgress) {
  return groupPhotoComposeApi().composeFusionTimelinePreview(basePath, std::move(steps), std::move(onProgress));
}

QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditCropPreview(const QString& imagePath,
                                                                   const bridge::FaceDetection& face,
                                                                   const bridge::OgpExpressionControls& controls,
                                                                   float faceSharpenAmount) {
  return groupPhotoComposeApi().optimalGroupPhotoExpressionEditCropPreview(imagePath, face, controls,
                                                                           faceSharpenAmount);
}

QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditSourceCropPreview(const QString& imagePath,
                                                                         const bridge::FaceDetection& face,
                                                                         float cropScale) {
  return groupPhotoComposeApi().optimalGroupPhotoExpressionEditSourceCropPreview(imagePath, face, cropScale);
}

QCoro::Task<QByteArray> optimalGroupPhotoLoadFusedPreviewJpegToPacked(const QString& jpegPath, uint32_t width,
                                                                      uint32_t height) {
  return groupPhotoComposeApi().optimalGroupPhotoLoadFusedPreviewJpegToPacked(jpegPath, width, height);
}

QCoro::Task<bridge::OgpInpaintFusionRoiResult> optimalGroupPhotoPrepareInpaintFusionRoi(
    const QString& imagePath, const QString& restoreSourcePath, uint32_t width, uint32_t height, float previewWidth,
    float previewHeight, const OgpRectF& roi, const std::vector<bridge::OgpReplaceOp>& ops,
    const std::vector<bridge::OgpCloneStampStroke>& strokes) {
  return groupPhotoComposeApi().optimalGroupPhotoPrepareInpaintFusionRoi(
      imagePath, restoreSourcePath, width, height, previewWidth, previewHeight, roi, ops, strokes);
}

QCoro::Task<QString> optimalGroupPhotoWarmLpLandmarks(const QString& imagePath, const bridge::FaceDetection& face,
                                                      bool isTarget) {
  return groupPhotoComposeApi().optimalGroupPhotoWarmLpLandmarks(imagePath, face, isTarget);
}

QCoro::Task<QString> optimalGroupPhotoWarmPreviewBase(const QString& imagePath) {
  return groupPhotoComposeApi().optimalGroupPhotoWarmPreviewBase(imagePath);
}

}  // namespace EngineApi
