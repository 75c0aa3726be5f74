// What the detail page of a best-group project asks of the engine: the work base's size and warm-up, the
// composed fused preview, its JPEG written and read back, and the cache clears. A test gives a double.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <bridge/records/cluster.h>
#include <bridge/records/eye.h>
#include <bridge/records/face.h>
#include <bridge/records/group_photo_edit.h>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_held_result_lock.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "optimal_group_photo/service/ogp_ai_inpaint_engine.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"

class EngineApiClient;
class OptimalGroupPhotoService;
struct OgpExpressionControls;

// The sliders as the engine takes them, in the same order.
APP_EXPORT bridge::OgpExpressionControls ogpBridgeExpressionControls(const OgpExpressionControls& controls);

class APP_EXPORT OgpDetailEngine {
 public:
  virtual ~OgpDetailEngine();

  // Read from the file's header, without decoding.
  virtual QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) = 0;
  virtual QCoro::Task<> warmPreviewBase(QString path) = 0;
  virtual QCoro::Task<> clearPreviewBaseCache() = 0;
  virtual QCoro::Task<> warmupImportModels() = 0;
  // The packed preview of the timeline on the base, or none when it yields no step.
  virtual QCoro::Task<std::optional<QByteArray>> composePreview(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                                OgpProgressCallback onProgress, QString projectDir,
                                                                std::vector<OgpFusionTimelineEntry> timeline) = 0;
  virtual QCoro::Task<> savePreviewJpeg(QString path, QByteArray packed) = 0;
  // A saved preview decoded at the preview size of a base of width × height.
  virtual QCoro::Task<QByteArray> loadPreviewJpeg(QString path, std::uint32_t width, std::uint32_t height) = 0;
  // A JPEG crop of the face with the expression edit applied.
  virtual QCoro::Task<QByteArray> expressionEditCropPreview(QString path, bridge::FaceDetection face,
                                                            bridge::OgpExpressionControls controls,
                                                            float faceSharpenAmount) = 0;
  // The same crop without the edit.
  virtual QCoro::Task<QByteArray> expressionEditSourceCropPreview(QString path, bridge::FaceDetection face,
                                                                  float cropScale) = 0;
  // Fills the engine's crop-point cache for the face (isTarget: a replacement's target face).
  virtual QCoro::Task<> warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) = 0;

  // Adding faces in a region, the closed-eye check of stored faces and AI repaint.
  using EyeItemHandler = std::function<bool(const bridge::ClusterProgress&)>;
  // The slot whose result the eye check takes: held from the start of its stream to the end of its take.
  virtual EngineHeldResultLock& heldResultLock() = 0;
  // Judges the eyes of each box in order; false when the handler cancelled the stream. Throws its failure.
  virtual QCoro::Task<bool> streamEyeStateForFaceBoxes(QString path, std::vector<bridge::FaceBox> boxes,
                                                       EyeItemHandler onItem) = 0;
  virtual QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateForFaceBoxes() = 0;
  // Writes the region (photo pixels) as a JPEG and answers the area it shows with the JPEG's size.
  virtual QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, OgpRectD region,
                                                                        QString outputPath, std::uint8_t quality) = 0;
  // The same faces with their 106 points found on the result's photo.
  virtual QCoro::Task<bridge::ImageFaceResult> enrichWithLandmarks106(bridge::ImageFaceResult result) = 0;
  virtual OgpAiInpaintEngine& aiInpaint() = 0;

  // ---- One-click best group, bake and export ----
  // Judges the eyes of each photo's boxes; its result is taken under heldResultLock() like the eye check's.
  // False when the handler cancelled the stream. Throws its failure.
  virtual QCoro::Task<bool> streamEyeStateBatch(std::vector<bridge::OgpEyeBatchInput> inputs,
                                                EyeItemHandler onItem) = 0;
  // One output per input photo, in input order.
  virtual QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeEyeStateBatch() = 0;
  // The timeline composed at full resolution and written as a JPEG; nothing when it yields no step.
  virtual QCoro::Task<> composeExportJpeg(QString basePath, OgpBuildReplaceOps buildReplaceOps, std::uint32_t maxLongSide,
                                          OgpProgressCallback onProgress, QString outputPath, QString projectDir,
                                          int jpegQuality, std::vector<OgpFusionTimelineEntry> timeline) = 0;
  // The layered PSD of the timeline's compose steps; the engine's result text ("ok"). The strokes, drawn in the
  // preview content size previewWidth × previewHeight, are drawn over the document's composite as a bake draws
  // them (the eraser brings back the base) and become its retouch layers, in the order they were painted.
  virtual QCoro::Task<QString> exportLayeredPsd(QString basePath, OgpBuildReplaceOps buildReplaceOps, QString projectDir,
                                                std::vector<OgpFusionTimelineEntry> timeline,
                                                std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                                OgpProgressCallback onProgress, float previewHeight, float previewWidth,
                                                std::vector<bridge::OgpReplaceOp> ops, QString outputPath,
                                                std::vector<OgpRetouchStroke> strokes) = 0;
  // The material pack written into the outputPath folder; the folder written.
  virtual QCoro::Task<QString> exportMaterialPack(std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, QString basePath,
                                                  std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                                  OgpProgressCallback onProgress, float previewHeight,
                                                  float previewWidth, std::vector<bridge::OgpReplaceOp> ops,
                                                  QString outputPath) = 0;
  // The strokes, drawn in the preview's content space `strokeSpace`, drawn into the JPEG at `path` as the preview
  // draws them and written over it at the quality without chroma subsampling, with the working base's EXIF
  // block; the eraser brings back the working base. The drawing runs away from the UI thread.
  virtual QCoro::Task<> drawStrokesIntoJpeg(QString path, QString workingBasePath, std::uint32_t jpegQuality,
                                            std::vector<OgpRetouchStroke> strokes, QSizeF strokeSpace) = 0;
  // The image scaled to at most maxLongSide and encoded as JPEG.
  virtual QCoro::Task<QByteArray> resizeImage(QString path, std::uint32_t maxLongSide, std::uint8_t quality) = 0;
  virtual QCoro::Task<> copyExif(QString sourcePath, QString targetPath) = 0;
  // Empties the engine's fused-layer caches; never fails.
  virtual QCoro::Task<> clearLayerCache() = 0;
};

// The engine through the bridge client and the tool's service.
class APP_EXPORT OgpDetailEngineClient final : public OgpDetailEngine {
 public:
  OgpDetailEngineClient(EngineApiClient& client, OptimalGroupPhotoService& service)
      : _client(&client), _service(&service), _aiInpaint(client) {}

  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override;
  QCoro::Task<> warmPreviewBase(QString path) override;
  QCoro::Task<> clearPreviewBaseCache() override;
  QCoro::Task<> warmupImportModels() override;
  QCoro::Task<std::optional<QByteArray>> composePreview(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                        OgpProgressCallback onProgress, QString projectDir,
                                                        std::vector<OgpFusionTimelineEntry> timeline) override;
  QCoro::Task<> savePreviewJpeg(QString path, QByteArray packed) override;
  QCoro::Task<QByteArray> loadPreviewJpeg(QString path, std::uint32_t width, std::uint32_t height) override;
  QCoro::Task<QByteArray> expressionEditCropPreview(QString path, bridge::FaceDetection face,
                                                    bridge::OgpExpressionControls controls,
                                                    float faceSharpenAmount) override;
  QCoro::Task<QByteArray> expressionEditSourceCropPreview(QString path, bridge::FaceDetection face,
                                                          float cropScale) override;
  QCoro::Task<> warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) override;

  EngineHeldResultLock& heldResultLock() override;
  QCoro::Task<bool> streamEyeStateForFaceBoxes(QString path, std::vector<bridge::FaceBox> boxes,
                                               EyeItemHandler onItem) override;
  QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateForFaceBoxes() override;
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, OgpRectD region, QString outputPath,
                                                                std::uint8_t quality) override;
  QCoro::Task<bridge::ImageFaceResult> enrichWithLandmarks106(bridge::ImageFaceResult result) override;
  OgpAiInpaintEngine& aiInpaint() override { return _aiInpaint; }

  // One-click best group, bake and export.
  QCoro::Task<bool> streamEyeStateBatch(std::vector<bridge::OgpEyeBatchInput> inputs, EyeItemHandler onItem) override;
  QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeEyeStateBatch() override;
  QCoro::Task<> composeExportJpeg(QString basePath, OgpBuildReplaceOps buildReplaceOps, std::uint32_t maxLongSide,
                                  OgpProgressCallback onProgress, QString outputPath, QString projectDir,
                                  int jpegQuality, std::vector<OgpFusionTimelineEntry> timeline) override;
  QCoro::Task<QString> exportLayeredPsd(QString basePath, OgpBuildReplaceOps buildReplaceOps, QString projectDir,
                                        std::vector<OgpFusionTimelineEntry> timeline,
                                        std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                        OgpProgressCallback onProgress, float previewHeight, float previewWidth,
                                        std::vector<bridge::OgpReplaceOp> ops, QString outputPath,
                                        std::vector<OgpRetouchStroke> strokes) override;
  QCoro::Task<QString> exportMaterialPack(std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, QString basePath,
                                          std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                          OgpProgressCallback onProgress, float previewHeight, float previewWidth,
                                          std::vector<bridge::OgpReplaceOp> ops, QString outputPath) override;
  QCoro::Task<> drawStrokesIntoJpeg(QString path, QString workingBasePath, std::uint32_t jpegQuality,
                                    std::vector<OgpRetouchStroke> strokes, QSizeF strokeSpace) override;
  QCoro::Task<QByteArray> resizeImage(QString path, std::uint32_t maxLongSide, std::uint8_t quality) override;
  QCoro::Task<> copyExif(QString sourcePath, QString targetPath) override;
  QCoro::Task<> clearLayerCache() override;

 private:
  EngineApiClient* _client;
  OptimalGroupPhotoService* _service;
  OgpAiInpaintEngineClient _aiInpaint;
};
