// The engine's calls with which the best group photo composes, edits and exports its photos: the preview and
// the full-size JPEG of a photo's edit timeline, the layered PSD and the material pack, retouch strokes,
// expression edit crops, the preparation of an AI repaint, the warm-ups of its caches and the clearing of them.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/cluster.h>
#include <bridge/records/face.h>
#include <bridge/records/group_photo_edit.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

// A rectangle in photo pixels; it travels as a FaceBox (four single-precision values: left, top, width, height).
struct OgpRectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const OgpRectF&) const = default;
};

APP_EXPORT bridge::FaceBox ogpRectToFaceBox(const OgpRectF& rect);

using OgpComposeProgressFn = std::function<void(const bridge::ClusterProgress&)>;

// Calls on the client; each sends its arguments before it returns (composeFusionTimelinePreview once the preview
// slot is free). All but the two cache clears may fail with the engine's text.
class APP_EXPORT EngineGroupPhotoComposeApi {
 public:
  explicit EngineGroupPhotoComposeApi(EngineApiClient& client) : _client(&client) {}

  // Empties the engine's fused-layer, crop-point and expression caches and its preview and packed export
  // results; never fails.
  QCoro::Task<> clearOptimalGroupPhotoLayerCache();
  // Drops the decoded preview bases; never fails.
  QCoro::Task<> optimalGroupPhotoClearPreviewBaseCache();
  // Composes the steps on the full-size base and writes the JPEG (maxLongSide 0: full size); no result is held.
  // The stream ends with the job's own outcome, so a failed composition is thrown by its last next().
  EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
      const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps, const QString& outputPath,
      uint32_t maxLongSide, uint32_t quality);
  // Composes the steps on the preview base; once the stream has ended, takeOptimalGroupPhotoPreviewBatchResult
  // takes the packed image or the failure. Another preview in flight shares the slot: prefer
  // composeFusionTimelinePreview.
  EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(
      const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps);
  // The last preview as packed RGBA; a failed preview is raised as EngineCallException with the engine's text.
  QCoro::Task<QByteArray> takeOptimalGroupPhotoPreviewBatchResult();
  // The preview of the steps under the preview slot's lock, from its call to its take, so that two previews in
  // flight never take each other's result: the packed RGBA image, or the engine's failure raised.
  QCoro::Task<QByteArray> composeFusionTimelinePreview(const QString& basePath,
                                                       std::vector<bridge::OgpFusionComposeStep> steps,
                                                       OgpComposeProgressFn onProgress = {});

  // The layered PSD (76) and the material pack (74): once the stream has ended, takeOptimalGroupPhotoExportBatchResult
  // takes "ok" or the pack's folder, or the failure. Another export in flight shares the slot: prefer
  // exportLayeredPsd and exportMaterialPack.
  EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchPsdWithProgress(
      const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
      const QString& outputPath, uint32_t maxLongSide, const std::vector<bridge::OgpPsdStrokeLayer>& strokeLayers,
      const std::vector<bridge::OgpFusionComposeStep>& steps);
  // The layered PSD's composite before its stroke layers (128): once the stream has ended,
  // takeOptimalGroupPhotoExportBatchPackedResult takes it packed, or the failure. Prefer composeLayeredPsdComposite.
  EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeLayeredPsdCompositeWithProgress(
      const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
      uint32_t maxLongSide, const std::vector<bridge::OgpFusionComposeStep>& steps);
  // The packed RGBA image the last packed export left; its failure raised as EngineCallException.
  QCoro::Task<QByteArray> takeOptimalGroupPhotoExportBatchPackedResult();
  EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchMaterialPackWithProgress(
      const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
      const QString& outputPath, uint32_t maxLongSide, float previewWidth, float previewHeight,
      const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits);
  // The last export's result text; a failed export is raised as EngineCallException with the engine's text.
  QCoro::Task<QString> takeOptimalGroupPhotoExportBatchResult();
  // Each export under the export slot's lock, from its call to its take, so that two exports in flight never take
  // each other's result: "ok" for the PSD, the written folder for the pack, or the engine's failure raised.
  QCoro::Task<QString> exportLayeredPsd(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                        std::vector<std::string> layerNames, QString outputPath, uint32_t maxLongSide,
                                        std::vector<bridge::OgpPsdStrokeLayer> strokeLayers,
                                        std::vector<bridge::OgpFusionComposeStep> steps,
                                        OgpComposeProgressFn onProgress = {});
  // The layered PSD's composite, packed, under the export slot's lock from its call to its take.
  QCoro::Task<QByteArray> composeLayeredPsdComposite(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                                     std::vector<std::string> layerNames, uint32_t maxLongSide,
                                                     std::vector<bridge::OgpFusionComposeStep> steps,
                                                     OgpComposeProgressFn onProgress = {});
  QCoro::Task<QString> exportMaterialPack(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                          std::vector<std::string> layerNames, QString outputPath,
                                          uint32_t maxLongSide, float previewWidth, float previewHeight,
                                          std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits,
                                          OgpComposeProgressFn onProgress = {});

  // The strokes, scaled from the preview size to the photo, applied and written as JPEG; the written path.
  QCoro::Task<QString> optimalGroupPhotoCloneStampApply(const QString& imagePath, const QString& restoreSourcePath,
                                                        const std::vector<bridge::OgpCloneStampStroke>& strokes,
                                                        const QString& outputPath, uint32_t quality,
                                                        float previewWidth, float previewHeight);
  // Earlier AI patches re-applied to a packed image of width × height. Answered without the engine when none of
  // their files is left and the buffer already states that size.
  QCoro::Task<QByteArray> optimalGroupPhotoApplyPriorAiEditsOnPacked(
      const QByteArray& packedRgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits, uint32_t width,
      uint32_t height);
  // A reference image re-encoded as JPEG within the outside service's size rules.
  QCoro::Task<QByteArray> optimalGroupPhotoPrepareAiInpaintReference(const QByteArray& imageBytes, bool image2Preset,
                                                                     uint32_t targetLongSide);
  // The upload patch, mask and crop of a selection in the packed image.
  QCoro::Task<bridge::OgpAiInpaintUploadResult> optimalGroupPhotoPrepareAiInpaintUpload(
      const QByteArray& packedRgba, double selectionLeft, double selectionTop, double selectionWidth,
      double selectionHeight, uint32_t targetLongSide, bool image2Preset);

  // JPEG crops of a face (long side at most 640): with the expression edit applied, and unedited.
  QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditCropPreview(const QString& imagePath,
                                                                     const bridge::FaceDetection& face,
                                                                     const bridge::OgpExpressionControls& controls,
                                                                     float faceSharpenAmount);
  QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditSourceCropPreview(const QString& imagePath,
                                                                           const bridge::FaceDetection& face,
                                                                           float cropScale);
  // A saved fused preview decoded at the preview size of a base of width × height, as packed RGBA.
  QCoro::Task<QByteArray> optimalGroupPhotoLoadFusedPreviewJpegToPacked(const QString& jpegPath, uint32_t width,
                                                                        uint32_t height);
  // The region of the working base with the given replacements and strokes applied, at full resolution.
  QCoro::Task<bridge::OgpInpaintFusionRoiResult> optimalGroupPhotoPrepareInpaintFusionRoi(
      const QString& imagePath, const QString& restoreSourcePath, uint32_t width, uint32_t height,
      float previewWidth, float previewHeight, const OgpRectF& roi, const std::vector<bridge::OgpReplaceOp>& ops,
      const std::vector<bridge::OgpCloneStampStroke>& strokes);
  // Fills the engine's crop-point cache for the face (isTarget: on the photo's preview base).
  QCoro::Task<QString> optimalGroupPhotoWarmLpLandmarks(const QString& imagePath, const bridge::FaceDetection& face,
                                                        bool isTarget);
  // Decodes the photo's preview base into the engine's cache.
  QCoro::Task<QString> optimalGroupPhotoWarmPreviewBase(const QString& imagePath);

 private:
  EngineApiClient* _client;
};

// The same calls on the process-wide client. Before initEngineLib each throws EngineStateError at once and
// sends nothing.
namespace EngineApi {

APP_EXPORT QCoro::Task<> clearOptimalGroupPhotoLayerCache();
APP_EXPORT QCoro::Task<> optimalGroupPhotoClearPreviewBaseCache();
APP_EXPORT EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps, const QString& outputPath,
    uint32_t maxLongSide, uint32_t quality);
APP_EXPORT EngineStream<bridge::ClusterProgress> optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(
    const QString& basePath, const std::vector<bridge::OgpFusionComposeStep>& steps);
APP_EXPORT QCoro::Task<QByteArray> takeOptimalGroupPhotoPreviewBatchResult();
APP_EXPORT QCoro::Task<QByteArray> composeFusionTimelinePreview(const QString& basePath,
                                                                std::vector<bridge::OgpFusionComposeStep> steps,
                                                                OgpComposeProgressFn onProgress = {});
APP_EXPORT EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchPsdWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, const std::vector<bridge::OgpPsdStrokeLayer>& strokeLayers,
    const std::vector<bridge::OgpFusionComposeStep>& steps);
APP_EXPORT EngineStream<bridge::ClusterProgress> optimalGroupPhotoExportBatchMaterialPackWithProgress(
    const QString& basePath, const std::vector<bridge::OgpReplaceOp>& ops, const std::vector<std::string>& layerNames,
    const QString& outputPath, uint32_t maxLongSide, float previewWidth, float previewHeight,
    const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits);
APP_EXPORT QCoro::Task<QString> takeOptimalGroupPhotoExportBatchResult();
APP_EXPORT QCoro::Task<QString> exportLayeredPsd(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                                 std::vector<std::string> layerNames, QString outputPath,
                                                 uint32_t maxLongSide,
                                                 std::vector<bridge::OgpPsdStrokeLayer> strokeLayers,
                                                 std::vector<bridge::OgpFusionComposeStep> steps,
                                                 OgpComposeProgressFn onProgress = {});
APP_EXPORT QCoro::Task<QString> exportMaterialPack(QString basePath, std::vector<bridge::OgpReplaceOp> ops,
                                                   std::vector<std::string> layerNames, QString outputPath,
                                                   uint32_t maxLongSide, float previewWidth, float previewHeight,
                                                   std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits,
                                                   OgpComposeProgressFn onProgress = {});
APP_EXPORT QCoro::Task<QString> optimalGroupPhotoCloneStampApply(
    const QString& imagePath, const QString& restoreSourcePath, const std::vector<bridge::OgpCloneStampStroke>& strokes,
    const QString& outputPath, uint32_t quality, float previewWidth, float previewHeight);
APP_EXPORT QCoro::Task<QByteArray> optimalGroupPhotoApplyPriorAiEditsOnPacked(
    const QByteArray& packedRgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits, uint32_t width,
    uint32_t height);
APP_EXPORT QCoro::Task<bridge::OgpAiInpaintUploadResult> optimalGroupPhotoPrepareAiInpaintUpload(
    const QByteArray& packedRgba, double selectionLeft, double selectionTop, double selectionWidth,
    double selectionHeight, uint32_t targetLongSide, bool image2Preset);
APP_EXPORT QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditCropPreview(
    const QString& imagePath, const bridge::FaceDetection& face, const bridge::OgpExpressionControls& controls,
    float faceSharpenAmount);
APP_EXPORT QCoro::Task<QByteArray> optimalGroupPhotoExpressionEditSourceCropPreview(const QString& imagePath,
                                                                                    const bridge::FaceDetection& face,
                                                                                    float cropScale);
APP_EXPORT QCoro::Task<QByteArray> optimalGroupPhotoLoadFusedPreviewJpegToPacked(const QString& jpegPath,
                                                                                 uint32_t width, uint32_t height);
APP_EXPORT QCoro::Task<bridge::OgpInpaintFusionRoiResult> optimalGroupPhotoPrepareInpaintFusionRoi(
    const QString& imagePath, const QString& restoreSourcePath, uint32_t width, uint32_t height, float previewWidth,
    float previewHeight, const OgpRectF& roi, const std::vector<bridge::OgpReplaceOp>& ops,
    const std::vector<bridge::OgpCloneStampStroke>& strokes);
APP_EXPORT QCoro::Task<QString> optimalGroupPhotoWarmLpLandmarks(const QString& imagePath,
                                                                 const bridge::FaceDetection& face, bool isTarget);
APP_EXPORT QCoro::Task<QString> optimalGroupPhotoWarmPreviewBase(const QString& imagePath);

}  // namespace EngineApi
