/*
 * Sends group photo compositing, export, retouching and cache requests to the engine client and
 * converts the replies for the app. Long jobs report through a stream and, apart from the direct
 * JPEG export, leave their result in a slot that a separate take empties. The raw stream and take
 * methods leave that pairing to the caller. composeFusionTimelinePreview, exportLayeredPsd,
 * composeLayeredPsdComposite and exportMaterialPack do the whole sequence in a coroutine that
 * holds the slot's lock from before the start until the take has answered. The free functions at
 * the end forward to a temporary API object on the shared client.
 */
#include "bridge_client/engine_group_photo_compose_api.h"

#include <bridge/declarations/group_photo_compose.h>

#include <optional>
#include <string>
#include <utility>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_ogp_export_marker.h"
#include "bridge_client/engine_ogp_preview_marker.h"
#include "bridge_client/engine_ogp_prior_edits.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;

namespace {

// Awaits the raw bytes and lets ogpPackedOrPreviewError decide what they amount to before the app
// sees them. The preview take and the packed export take both pass through here, so they treat a
// reply alike. The bytes live in the coroutine frame until the conversion is done.
QCoro::Task<QByteArray> asPackedOrPreviewError(QCoro::Task<std::vector<uint8_t>> reply) {
  const std::vector<uint8_t> bytes = co_await reply;
  co_return ogpPackedOrPreviewError(bytes);
}

// A coroutine of its own, holding the client and its arguments by value: the API object that starts it may be a
// temporary (the forwarders make one per call).
QCoro::Task<QByteArray> composePreviewUnderSlotLock(EngineApiClient* client, std::string basePath,
                                                    std::vector<bridge::OgpFusionComposeStep> steps,
                                                    OgpComposeProgressFn onProgress) {
  // The lock comes before the stream because the slot is shared between calls. Without it, a
  // second preview could start after the first stream ends but before its take, and the first
  // caller could receive the second picture or find nothing left.
  auto locking = client->heldResultLock(EngineHeldSlot::preview).acquire();
  // The guard is a local of the coroutine frame, so it stays held across the awaits below and is
  // let go when the coroutine returns or an exception leaves it.
  const EngineHeldResultLock::Guard guard = co_await locking;
  auto stream = client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath, steps, kStreamSink);
  // next() gives an empty optional once the stream has ended, and that ends the loop. Reading to
  // the end is required even when nobody wants the progress, because the result is ready for the
  // take only then.
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) {
    // An empty callback is allowed and means no progress reports. Calling an empty std::function
    // would throw, hence the test.
    if (onProgress) onProgress(*item);
  }
  // The take is awaited here and not returned as a task, so the guard is still held when the reply
  // arrives.
  auto taking = asPackedOrPreviewError(client->call<FunctionId::take_optimal_group_photo_preview_batch_result>());
  co_return co_await taking;
}

// The text counterpart of asPackedOrPreviewError: ogpExportResultOrError judges the engine's
// string before it becomes the task's value.
QCoro::Task<QString> asExportResultOrError(QCoro::Task<std::string> reply) {
  const std::string text = co_await reply;
  co_return ogpExportResultOrError(text);
}

// Starts one export's stream; it holds the export's arguments by value.
using OgpExportStart = std::function<EngineStream<bridge::ClusterProgress>(EngineGroupPhotoComposeApi&)>;

// As the preview above, for the export slot: the stream and the take under the slot's lock.
template <class Result>
QCoro::Task<Result> underExportSlotLock(EngineApiClient* client, OgpExportStart start,
                                        std::function<QCoro::Task<Result>(EngineGroupPhotoComposeApi&)> take,
                                        OgpComposeProgressFn onProgress) {
  // The file exports and the layered composite use the same slot, although one yields text and the
  // other packed bytes. They therefore queue behind one another on this one lock, whatever Result
  // is.
  auto locking = client->heldResultLock(EngineHeldSlot::exportBatch).acquire();
  const EngineHeldResultLock::Guard guard = co_await locking;
  // Lives in the coroutine frame, because start and take receive it by reference and the object on
  // which the caller began the export may be gone by now. It needs nothing but the client pointer.
  EngineGroupPhotoComposeApi api(*client);
  // The export is sent only at this point. While it waits for the lock, it exists just as the
  // closure and its copied arguments, and the engine has not heard of it.
  auto stream = start(api);
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) {
    if (onProgress) onProgress(*item);
  }
  // Must be the take that fits the job begun by start: the text take for file exports, the packed
  // one for the composite. The caller supplies both functions, and nothing here checks that they
  // belong together.
  auto taking = take(api);
  co_return co_await taking;
}

QCoro::Task<QString> exportUnderSlotLock(EngineApiClient* client, OgpExportStart start,
                                         OgpComposeProgressFn onProgress) {
  // Binds the text take, so the PSD export and the material pack differ only in the start function
  // they hand in. Result is named explicitly because it cannot be deduced from a lambda that still
  // has to become a std::function.
  return underExportSlotLock<QString>(
      client, std::move(start),
      [](EngineGroupPhotoComposeApi& api) { return api.takeOptimalGroupPhotoExportBatchResult(); },
      std::move(onProgress));
}

// Copies the bytes into a vector of their own, so the QByteArray need not outlive the call. The
// cast changes the sign of the type and not the bits: a char of -1 becomes 255. The braces pick
// the constructor from a pointer range, and an empty array gives an empty vector.
std::vector<uint8_t> ogpWireBytes(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  return {data, data + bytes.size()};
}

// Wraps a value that is already known in a task, so that a method with a shortcut can return the
// same type on both paths. The parameter is by value because the frame has to own it.
QCoro::Task<QByteArray> unchangedPacked(QByteArray packed) { co_return packed; }

}  // namespace

// The values are positional, so their order must match the fields of FaceBox. The third and fourth
// are extents and not the right and bottom edges: a rectangle from 10 to 30 across goes out as x
// 10, width 20. The explicit casts are there because braces reject a narrowing conversion to
// float. No scaling takes place.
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
  // Marked inReply, unlike the other streams of this file: the outcome comes with the call itself,
  // so no take follows and the export slot's lock is not involved. The long side limit and the
  // quality are neighbours of the same type, so exchanging them would compile.
  return _client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_jpeg_with_progress>(
      EngineApiClient::StreamOutcome::inReply, basePath.toStdString(), steps, outputPath.toStdString(), maxLongSide,
      quality, kStreamSink);
}

EngineStream<bridge::ClusterProgress>
EngineGroupPhotoComposeApi::optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps) {
  // Starts the job without taking the preview slot's lock. A caller who uses this directly must
  // read the stream to its end, call takeOptimalGroupPhotoPreviewBatchResult, and keep other
  // previews out in between; composeFusionTimelinePreview does that on its own.
  return _client->callStream<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath.toStdString(), steps, kStreamSink);
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::takeOptimalGroupPhotoPreviewBatchResult() {
  return asPackedOrPreviewError(_client->call<FunctionId::take_optimal_group_photo_preview_batch_result>());
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::composeFusionTimelinePreview(
    const QString& basePath, std::vector<bridge::OgpFusionComposeStep> steps, OgpComposeProgressFn onProgress) {
  // The path is converted here, outside the coroutine, because basePath is a reference that may
  // not live until the lock is free. The client goes in as a plain pointer, so the coroutine does
  // not depend on this object, but the client itself must outlive the task.
  return composePreviewUnderSlotLock(_client, basePath.toStdString(), std::move(steps), std::move(onProgress));
}

EngineStream<bridge::ClusterProgress> EngineGroupPhotoComposeApi::optimalGroupPhotoExportBatchPsdWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, const std::vector<bridge::OgpPsdStrokeLayer>& strokeLayers,
    const std::vector<bridge::OgpFusionComposeStep>& steps) {
  // The argument order is the engine's, with stroke layers before the compose steps and the sink
  // at the end. This raw form takes no lock; exportLayeredPsd wraps it together with its take.
  return _client->callStream<FunctionId::optimal_group_photo_export_batch_psd_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath.toStdString(), ops, layerNames, outputPath.toStdString(),
      maxLongSide, strokeLayers, steps, kStreamSink);
}

EngineStream<bridge::ClusterProgress> EngineGroupPhotoComposeApi::optimalGroupPhotoComposeLayeredPsdCompositeWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    uint32_t maxLongSide, const std::vector<bridge::OgpFusionComposeStep>& steps) {
  // Close to the PSD export but without an output path or stroke layers: the composite comes back
  // as bytes. Its result is therefore fetched with takeOptimalGroupPhotoExportBatchPackedResult
  // and not with the text take.
  return _client->callStream<FunctionId::optimal_group_photo_compose_layered_psd_composite_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath.toStdString(), ops, layerNames, maxLongSide, steps,
      kStreamSink);
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::takeOptimalGroupPhotoExportBatchPackedResult() {
  return asPackedOrPreviewError(_client->call<FunctionId::take_optimal_group_photo_export_batch_packed_result>());
}

EngineStream<bridge::ClusterProgress> EngineGroupPhotoComposeApi::optimalGroupPhotoExportBatchMaterialPackWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, float previewWidth, float previewHeight,
    const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits) {
  // The long side limit is an integer, while the preview size next to it is a pair of floats, and
  // both must keep their positions. Prior edits take the place that the compose steps have in the
  // PSD export. The result is fetched with the text take.
  return _client->callStream<FunctionId::optimal_group_photo_export_batch_material_pack_with_progress>(
      EngineApiClient::StreamOutcome::fetchedLater, basePath.toStdString(), ops, layerNames, outputPath.toStdString(),
      maxLongSide, previewWidth, previewHeight, priorEdits, kStreamSink);
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::takeOptimalGroupPhotoExportBatchResult() {
  // Fetches the text result that the PSD export and the material pack leave behind. Called
  // directly, it does not wait for the export slot's lock.
  return asExportResultOrError(_client->call<FunctionId::take_optimal_group_photo_export_batch_result>());
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::exportLayeredPsd(
    QString basePath, std::vector<bridge::OgpReplaceOp> ops, std::vector<std::string> layerNames, QString outputPath,
    uint32_t maxLongSide, std::vector<bridge::OgpPsdStrokeLayer> strokeLayers,
    std::vector<bridge::OgpFusionComposeStep> steps, OgpComposeProgressFn onProgress) {
  // The closure owns copies of the arguments because it may run much later, when another export
  // releases the lock and this method has long returned. It calls through the api parameter and so
  // does not capture this, which may be a temporary. The stroke layers are moved in and not
  // copied.
  OgpExportStart start = [=, strokeLayers = std::move(strokeLayers)](EngineGroupPhotoComposeApi& api) {
    return api.optimalGroupPhotoExportBatchPsdWithProgress(basePath, ops, layerNames, outputPath, maxLongSide,
                                                           strokeLayers, steps);
  };
  return exportUnderSlotLock(_client, std::move(start), std::move(onProgress));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::composeLayeredPsdComposite(
    QString basePath, std::vector<bridge::OgpReplaceOp> ops, std::vector<std::string> layerNames,
    uint32_t maxLongSide, std::vector<bridge::OgpFusionComposeStep> steps, OgpComposeProgressFn onProgress) {
  // Captures by value for the same reason as exportLayeredPsd: the stream may start only after a
  // wait for the lock.
  OgpExportStart start = [=](EngineGroupPhotoComposeApi& api) {
    return api.optimalGroupPhotoComposeLayeredPsdCompositeWithProgress(basePath, ops, layerNames, maxLongSide, steps);
  };
  // Uses the template directly, since the result is bytes and needs the packed take. It still
  // waits for the same lock as the file exports, so a composite and an export do not mix up their
  // results.
  return underExportSlotLock<QByteArray>(
      _client, std::move(start),
      [](EngineGroupPhotoComposeApi& api) { return api.takeOptimalGroupPhotoExportBatchPackedResult(); },
      std::move(onProgress));
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::exportMaterialPack(
    QString basePath, std::vector<bridge::OgpReplaceOp> ops, std::vector<std::string> layerNames, QString outputPath,
    uint32_t maxLongSide, float previewWidth, float previewHeight,
    std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, OgpComposeProgressFn onProgress) {
  OgpExportStart start = [=](EngineGroupPhotoComposeApi& api) {
    return api.optimalGroupPhotoExportBatchMaterialPackWithProgress(basePath, ops, layerNames, outputPath,
                                                                    maxLongSide, previewWidth, previewHeight,
                                                                    priorEdits);
  };
  // Shares both the lock and the text take with exportLayeredPsd. If a PSD export is running, this
  // one is sent after that export's result has been taken.
  return exportUnderSlotLock(_client, std::move(start), std::move(onProgress));
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::optimalGroupPhotoCloneStampApply(
    const QString& imagePath, const QString& restoreSourcePath, const std::vector<bridge::OgpCloneStampStroke>& strokes,
    const QString& outputPath, uint32_t quality, float previewWidth, float previewHeight) {
  // A single request with no stream and no held result, so no lock is needed. The photo, the
  // restore source and the output are three strings in a row; mixing them up would compile and
  // make the engine read or write the wrong file.
  return EngineResults::asString(_client->call<FunctionId::optimal_group_photo_clone_stamp_apply>(
      imagePath.toStdString(), restoreSourcePath.toStdString(), strokes, outputPath.toStdString(), quality,
      previewWidth, previewHeight));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoApplyPriorAiEditsOnPacked(
    const QByteArray& packedRgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits, uint32_t width,
    uint32_t height) {
  // Decided before anything is copied or sent: when the helper says that the edits leave the
  // picture as it is, the input comes back without an engine call. Otherwise the whole pixel
  // buffer is copied into the request, which is the cost this test saves.
  if (ogpPriorEditsLeavePackedUnchanged(packedRgba, priorEdits, width, height)) return unchangedPacked(packedRgba);
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_apply_prior_ai_edits_on_packed>(
      ogpWireBytes(packedRgba), priorEdits, width, height));
}

// The preset flag comes before the long side here, but after it in
// optimalGroupPhotoPrepareAiInpaintUpload. Bool and integer convert silently, so calling this with
// (bytes, 1024, true) compiles and means preset on with a long side of 1.
QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoPrepareAiInpaintReference(
    const QByteArray& imageBytes, bool image2Preset, uint32_t targetLongSide) {
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_prepare_ai_inpaint_reference>(
      ogpWireBytes(imageBytes), image2Preset, targetLongSide));
}

QCoro::Task<bridge::OgpAiInpaintUploadResult> EngineGroupPhotoComposeApi::optimalGroupPhotoPrepareAiInpaintUpload(
    const QByteArray& packedRgba, double selectionLeft, double selectionTop, double selectionWidth,
    double selectionHeight, uint32_t targetLongSide, bool image2Preset) {
  // The selection goes out as four doubles: left, top, then width and height, not the opposite
  // corner. It keeps double precision, unlike the region of
  // optimalGroupPhotoPrepareInpaintFusionRoi, which is narrowed to float.
  return _client->call<FunctionId::optimal_group_photo_prepare_ai_inpaint_upload>(
      ogpWireBytes(packedRgba), selectionLeft, selectionTop, selectionWidth, selectionHeight, targetLongSide,
      image2Preset);
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoExpressionEditCropPreview(
    const QString& imagePath, const bridge::FaceDetection& face, const bridge::OgpExpressionControls& controls,
    float faceSharpenAmount) {
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_expression_edit_crop_preview>(
      imagePath.toStdString(), face, controls, faceSharpenAmount));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoExpressionEditSourceCropPreview(
    const QString& imagePath, const bridge::FaceDetection& face, float cropScale) {
  // Sends a crop scale where the edited preview sends expression controls and a sharpen amount.
  // Both address the face by its full detection record and return bytes without passing through
  // the preview slot.
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_expression_edit_source_crop_preview>(
      imagePath.toStdString(), face, cropScale));
}

QCoro::Task<QByteArray> EngineGroupPhotoComposeApi::optimalGroupPhotoLoadFusedPreviewJpegToPacked(
    const QString& jpegPath, uint32_t width, uint32_t height) {
  // The target size is sent with the path, width before height. The reply gets a plain conversion
  // here and does not go through ogpPackedOrPreviewError as the slot takes do.
  return EngineResults::asByteArray(_client->call<FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed>(
      jpegPath.toStdString(), width, height));
}

QCoro::Task<bridge::OgpInpaintFusionRoiResult> EngineGroupPhotoComposeApi::optimalGroupPhotoPrepareInpaintFusionRoi(
    const QString& imagePath, const QString& restoreSourcePath, uint32_t width, uint32_t height, float previewWidth,
    float previewHeight, const OgpRectF& roi, const std::vector<bridge::OgpReplaceOp>& ops,
    const std::vector<bridge::OgpCloneStampStroke>& strokes) {
  // Two sizes travel together: an integer width and height, and a float preview width and height,
  // in that order. The region is sent as a FaceBox merely because that record carries four floats;
  // it need not enclose a face.
  return _client->call<FunctionId::optimal_group_photo_prepare_inpaint_fusion_roi>(
      imagePath.toStdString(), restoreSourcePath.toStdString(), width, height, previewWidth, previewHeight,
      ogpRectToFaceBox(roi), ops, strokes);
}

QCoro::Task<QString> EngineGroupPhotoComposeApi::optimalGroupPhotoWarmLpLandmarks(const QString& imagePath,
                                                                                  const bridge::FaceDetection& face,
                                                                                  bool isTarget) {
  // The reply is text, handed on as the engine gave it. A caller who wants just the warming still
  // has to watch the task to learn of a failure.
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
  // The returned stream outlives the temporary API object. That is fine, because the member has
  // already handed the arguments to the client and keeps nothing in the object.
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
  // The steps are moved along from here into the coroutine's frame, so a caller who moves them in
  // pays for no copy. The temporary API object is gone while the task may still be waiting for the
  // lock, which is why the coroutine holds the client pointer itself.
  return groupPhotoComposeApi().composeFusionTimelinePreview(basePath, std::move(steps), std::move(onProgress));
}

EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchPsdWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, const std::vector<bridge::OgpPsdStrokeLayer>& strokeLayers,
    const std::vector<bridge::OgpFusionComposeStep>& steps) {
  return groupPhotoComposeApi().optimalGroupPhotoExportBatchPsdWithProgress(basePath, ops, layerNames, outputPath,
                                                                            maxLongSide, strokeLayers, steps);
}

EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchMaterialPackWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, float previewWidth, float previewHeight,
    const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits) {
  return groupPhotoComposeApi().optimalGroupPhotoExportBatchMaterialPackWithProgress(
      basePath, ops, layerNames, outputPath, maxLongSide, previewWidth, previewHeight, priorEdits);
}

QCoro::Task<QString> takeOptimalGroupPhotoExportBatchResult() {
  return groupPhotoComposeApi().takeOptimalGroupPhotoExportBatchResult();
}

QCoro::Task<QString> exportLayeredPsd(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                      std::vector<std::string> layerNames, QString outputPath, uint32_t maxLongSide,
                                      std::vector<bridge::OgpPsdStrokeLayer> strokeLayers,
                                      std::vector<bridge::OgpFusionComposeStep> steps,
                                      OgpComposeProgressFn onProgress) {
  // Moving is allowed because the parameters are by value and not used again here. The member then
  // builds a closure that owns them, so neither this frame nor the temporary API object has to
  // last until the export starts.
  return groupPhotoComposeApi().exportLayeredPsd(std::move(basePath), std::move(ops), std::move(layerNames),
                                                 std::move(outputPath), maxLongSide, std::move(strokeLayers),
                                                 std::move(steps), std::move(onProgress));
}

QCoro::Task<QString> exportMaterialPack(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                        std::vector<std::string> layerNames, QString outputPath, uint32_t maxLongSide,
                                        float previewWidth, float previewHeight,
                                        std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits,
                                        OgpComposeProgressFn onProgress) {
  return groupPhotoComposeApi().exportMaterialPack(std::move(basePath), std::move(ops), std::move(layerNames),
                                                   std::move(outputPath), maxLongSide, previewWidth, previewHeight,
                                                   std::move(priorEdits), std::move(onProgress));
}

QCoro::Task<QString> optimalGroupPhotoCloneStampApply(const QString& imagePath, const QString& restoreSourcePath,
                                                      const std::vector<bridge::OgpCloneStampStroke>& strokes,
                                                      const QString& outputPath, uint32_t quality, float previewWidth,
                                                      float previewHeight) {
  return groupPhotoComposeApi().optimalGroupPhotoCloneStampApply(imagePath, restoreSourcePath, strokes, outputPath,
                                                                 quality, previewWidth, previewHeight);
}

QCoro::Task<QByteArray> optimalGroupPhotoApplyPriorAiEditsOnPacked(
    const QByteArray& packedRgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits, uint32_t width,
    uint32_t height) {
  // The shared client is looked up before the member runs. Before initEngineLib this therefore
  // throws even when the edits would change nothing and no engine call would be made.
  return groupPhotoComposeApi().optimalGroupPhotoApplyPriorAiEditsOnPacked(packedRgba, priorEdits, width, height);
}

QCoro::Task<bridge::OgpAiInpaintUploadResult> optimalGroupPhotoPrepareAiInpaintUpload(
    const QByteArray& packedRgba, double selectionLeft, double selectionTop, double selectionWidth,
    double selectionHeight, uint32_t targetLongSide, bool image2Preset) {
  return groupPhotoComposeApi().optimalGroupPhotoPrepareAiInpaintUpload(
      packedRgba, selectionLeft, selectionTop, selectionWidth, selectionHeight, targetLongSide, image2Preset);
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
  // The region stays an OgpRectF up to the member, which converts it with ogpRectToFaceBox, so
  // callers of either form use the same rectangle type.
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
