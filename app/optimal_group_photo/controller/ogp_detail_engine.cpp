/*
 * Forwards group photo work to the engine, partly straight through per-call API objects over the
 * shared client, partly through the service. Eye-state detection takes two calls: a stream that
 * reports items as they come, then a take method for the collected result. Parameters are taken by
 * value, so they stay in the coroutine while it is suspended; the object itself is not kept alive
 * that way, so it, its client and its service must outlive the tasks started here.
 */
#include "optimal_group_photo/controller/ogp_detail_engine.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "bridge_client/engine_image_tools_api.h"
#include "optimal_group_photo/service/import/ogp_engine_stream_read.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "optimal_group_photo/service/strokes/ogp_photo_strokes.h"

OgpDetailEngine::~OgpDetailEngine() = default;

QCoro::Task<bridge::ImageDimensions> OgpDetailEngineClient::imageDimensions(QString path) {
  // The API object is a temporary, but it lives until the whole co_await expression has ended, so
  // the call can be suspended over it. The other one-line calls below rely on the same rule.
  co_return co_await EngineImageToolsApi(*_client).getImageDimensions(path);
}

QCoro::Task<> OgpDetailEngineClient::warmPreviewBase(QString path) {
  co_await EngineGroupPhotoComposeApi(*_client).optimalGroupPhotoWarmPreviewBase(path);
}

QCoro::Task<> OgpDetailEngineClient::clearPreviewBaseCache() {
  co_await EngineGroupPhotoComposeApi(*_client).optimalGroupPhotoClearPreviewBaseCache();
}

QCoro::Task<> OgpDetailEngineClient::warmupImportModels() {
  co_await EngineGroupPhotoImportApi(*_client).ogpWarmupImportModels();
}

QCoro::Task<std::optional<QByteArray>> OgpDetailEngineClient::composePreview(
    QString basePath, OgpBuildReplaceOps buildReplaceOps, OgpProgressCallback onProgress, QString projectDir,
    std::vector<OgpFusionTimelineEntry> timeline) {
  OgpFusionComposeService compose(*_service);
  // An empty optional from the service is passed on as it is, so the caller must check for a
  // preview before using it.
  co_return co_await compose.composePreviewPacked(std::move(basePath), std::move(buildReplaceOps),
                                                  std::move(onProgress), std::move(projectDir), std::move(timeline));
}

QCoro::Task<> OgpDetailEngineClient::savePreviewJpeg(QString path, QByteArray packed) {
  co_await _service->savePreviewRgbaAsJpeg(std::move(path), std::move(packed));
}

QCoro::Task<QByteArray> OgpDetailEngineClient::loadPreviewJpeg(QString path, std::uint32_t width,
                                                               std::uint32_t height) {
  co_return co_await EngineGroupPhotoComposeApi(*_client).optimalGroupPhotoLoadFusedPreviewJpegToPacked(path, width,
                                                                                                         height);
}

QCoro::Task<QByteArray> OgpDetailEngineClient::expressionEditCropPreview(QString path, bridge::FaceDetection face,
                                                                         bridge::OgpExpressionControls controls,
                                                                         float faceSharpenAmount) {
  co_return co_await EngineGroupPhotoComposeApi(*_client).optimalGroupPhotoExpressionEditCropPreview(
      path, face, controls, faceSharpenAmount);
}

QCoro::Task<QByteArray> OgpDetailEngineClient::expressionEditSourceCropPreview(QString path, bridge::FaceDetection face,
                                                                               float cropScale) {
  co_return co_await EngineGroupPhotoComposeApi(*_client).optimalGroupPhotoExpressionEditSourceCropPreview(path, face,
                                                                                                          cropScale);
}

QCoro::Task<> OgpDetailEngineClient::warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) {
  co_await _service->warmLpLandmarks(std::move(face), std::move(path), isTarget);
}

// Returns a reference to a lock that belongs to the client, so it must not be used after the
// client has gone. The methods here don't take it themselves; that is left to the caller.
EngineHeldResultLock& OgpDetailEngineClient::heldResultLock() { return _client->heldResultLock(EngineHeldSlot::preview); }

// Returns only the reader's bool; the items go to onItem while the stream is read, and the
// collected result is fetched apart with takeEyeStateForFaceBoxes().
QCoro::Task<bool> OgpDetailEngineClient::streamEyeStateForFaceBoxes(QString path, std::vector<bridge::FaceBox> boxes,
                                                                    EyeItemHandler onItem) {
  auto stream = EngineEyeSmartPickApi(*_client).detectEyeStateAndMinOpenForFaceBboxesWithProgress(path, boxes);
  auto reading = ogpReadEngineStream(std::move(stream), std::move(onItem));
  co_return co_await reading;
}

// Meant to follow streamEyeStateForFaceBoxes(): it takes no path or boxes, so what it returns
// depends on the detection that ran before.
QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> OgpDetailEngineClient::takeEyeStateForFaceBoxes() {
  EngineEyeSmartPickApi api(*_client);
  auto taking = api.takeEyeStateDetectionResultForFaceBoxes();
  co_return co_await taking;
}

QCoro::Task<bridge::GprCropRegionJpegResult> OgpDetailEngineClient::cropRegionToJpeg(QString path, OgpRectD region,
                                                                                     QString outputPath,
                                                                                     std::uint8_t quality) {
  EngineImageToolsApi api(*_client);
  // The region is narrowed to float here: whole numbers up to 16,777,216 stay exact, while finer
  // fractions can lose digits.
  co_return co_await api.cropImageRegionToJpeg(path, static_cast<float>(region.x), static_cast<float>(region.y),
                                               static_cast<float>(region.width), static_cast<float>(region.height),
                                               outputPath, quality);
}

// The caller's own value is not changed in place; it has to go on with the returned result to have
// the landmarks.
QCoro::Task<bridge::ImageFaceResult> OgpDetailEngineClient::enrichWithLandmarks106(bridge::ImageFaceResult result) {
  EngineGroupPhotoImportApi api(*_client);
  co_return co_await api.ogpEnrichImageFaceResultWithLandmarks106(result);
}

// ---- One-click best group, bake and export ----

QCoro::Task<bool> OgpDetailEngineClient::streamEyeStateBatch(std::vector<bridge::OgpEyeBatchInput> inputs,
                                                             EyeItemHandler onItem) {
  // One detection over all inputs instead of a single path; again the outputs are left for
  // takeEyeStateBatch() to collect.
  auto stream = EngineGroupPhotoImportApi(*_client).detectOgpEyeStateBatchWithProgress(inputs);
  auto reading = ogpReadEngineStream(std::move(stream), std::move(onItem));
  co_return co_await reading;
}

QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> OgpDetailEngineClient::takeEyeStateBatch() {
  EngineGroupPhotoImportApi api(*_client);
  auto taking = api.takeOgpEyeStateBatchResult();
  co_return co_await taking;
}

// Composes from the same kind of inputs as composePreview(), but the result goes to outputPath.
// The task carries no status to check, so a failure of the awaited work surfaces as an exception.
QCoro::Task<> OgpDetailEngineClient::composeExportJpeg(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                       std::uint32_t maxLongSide, OgpProgressCallback onProgress,
                                                       QString outputPath, QString projectDir, int jpegQuality,
                                                       std::vector<OgpFusionTimelineEntry> timeline) {
  OgpFusionComposeService compose(*_service);
  co_await compose.composeExportToFile(std::move(basePath), std::move(buildReplaceOps), maxLongSide,
                                       std::move(onProgress), std::move(outputPath), std::move(projectDir), jpegQuality,
                                       std::move(timeline));
}

// Works in two stages: the replace operations builder, project folder and timeline are first
// turned into compose steps, and only then is the export called. If building throws, the exception
// leaves here and no PSD export is started.
QCoro::Task<QString> OgpDetailEngineClient::exportLayeredPsd(
    QString basePath, OgpBuildReplaceOps buildReplaceOps, QString projectDir, std::vector<OgpFusionTimelineEntry> timeline,
    std::vector<std::string> layerNames, std::uint32_t maxLongSide, OgpProgressCallback onProgress, float previewHeight,
    float previewWidth, std::vector<bridge::OgpReplaceOp> ops, QString outputPath,
    std::vector<bridge::OgpCloneStampStroke> strokes) {
  OgpFusionComposeService compose(*_service);
  auto building = compose.buildComposeSteps(std::move(buildReplaceOps), std::move(projectDir), std::move(timeline));
  std::vector<bridge::OgpFusionComposeStep> steps = co_await building;
  co_return co_await _service->replaceFacesExportBatchPsdWithProgress(
      std::move(basePath), std::move(steps), std::move(layerNames), maxLongSide, std::move(onProgress), previewHeight,
      previewWidth, std::move(ops), std::move(outputPath), std::move(strokes));
}

// Has no building stage like exportLayeredPsd(): the caller brings the finished ops, and the prior
// edits go along as a separate list.
QCoro::Task<QString> OgpDetailEngineClient::exportMaterialPack(std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits,
                                                               QString basePath, std::vector<std::string> layerNames,
                                                               std::uint32_t maxLongSide, OgpProgressCallback onProgress,
                                                               float previewHeight, float previewWidth,
                                                               std::vector<bridge::OgpReplaceOp> ops,
                                                               QString outputPath) {
  co_return co_await _service->replaceFacesExportBatchMaterialPackWithProgress(
      std::move(priorEdits), std::move(basePath), std::move(layerNames), maxLongSide, std::move(onProgress),
      previewHeight, previewWidth, std::move(ops), std::move(outputPath));
}

// Draws on a worker thread, saves the pixels to path, then copies the metadata over. path is both
// handed to the reader and written by the save, so the three steps must stay in this order.
QCoro::Task<> OgpDetailEngineClient::drawStrokesIntoJpeg(QString path, QString workingBasePath,
                                                         std::uint32_t jpegQuality,
                                                         std::vector<OgpRetouchStroke> strokes, QSizeF strokeSpace) {
  // The job gets its own copies of the two paths, because both are needed again below; the strokes
  // are not and are moved in. Awaiting the future leaves the calling thread free while the job
  // draws.
  QFuture<std::expected<OgpStrokedPixels, QString>> drawing =
      QtConcurrent::run([path, workingBasePath, strokes = std::move(strokes), strokeSpace] {
        return ogpReadPhotoWithStrokes(path, workingBasePath, strokes, strokeSpace);
      });
  const std::expected<OgpStrokedPixels, QString> drawn = co_await drawing;
  // The job reports failure as a value; here it becomes an exception for whoever awaits this task,
  // and the save and metadata steps are skipped.
  if (!drawn) throw std::runtime_error(drawn.error().toStdString());
  // The engine's encoder keeps every pixel's colour (4:4:4): a subsampled encode bleeds a stroke's edge.
  const auto width = static_cast<std::uint32_t>(drawn->image.width());
  const auto height = static_cast<std::uint32_t>(drawn->image.height());
  co_await EngineImageToolsApi(*_client).inpaintSavePreviewRgba(drawn->rgba(), width, height, path, jpegQuality);
  // Runs last because it writes into the JPEG just saved; the metadata comes from the working
  // base.
  co_await copyExif(std::move(workingBasePath), std::move(path));
}

QCoro::Task<QByteArray> OgpDetailEngineClient::resizeImage(QString path, std::uint32_t maxLongSide,
                                                           std::uint8_t quality) {
  co_return co_await EngineImageToolsApi(*_client).resizeImage(path, maxLongSide, quality);
}

// The order is source first, then target; swapping them would write into the source photo. The
// engine call's last two options are left unset.
QCoro::Task<> OgpDetailEngineClient::copyExif(QString sourcePath, QString targetPath) {
  co_await EngineImageToolsApi(*_client).copyExifToJpegFromSource(sourcePath, targetPath, std::nullopt, std::nullopt);
}

QCoro::Task<> OgpDetailEngineClient::clearLayerCache() {
  co_await EngineGroupPhotoComposeApi(*_client).clearOptimalGroupPhotoLayerCache();
}
