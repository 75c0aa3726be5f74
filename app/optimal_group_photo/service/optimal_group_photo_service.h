// The tool's group-photo engine calls that need more than a plain call: progress streams, results the engine
// holds after a stream, its error markers, waiting for the "live_portrait" pack, argument checks.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/group_photo_edit.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"

class EngineApiClient;
class OgpModelPackGate;

inline constexpr const char* kOgpLivePortraitPack = "live_portrait";

class APP_EXPORT OptimalGroupPhotoService {
 public:
  OptimalGroupPhotoService(EngineApiClient& client, OgpModelPackGate& packs) : _client(&client), _packs(&packs) {}

  // The packed preview of the steps, taken under the preview slot's lock; a held failure is raised.
  QCoro::Task<QByteArray> composeFusionTimelinePreviewWithProgress(QString basePath, OgpProgressCallback onProgress,
                                                                   std::vector<bridge::OgpFusionComposeStep> steps);
  // Writes the full-size JPEG (maxLongSide 0: the photo's size). The job's failure, or a missing output file,
  // is raised.
  QCoro::Task<> composeFusionTimelineExportToJpegWithProgress(QString basePath, std::uint32_t maxLongSide,
                                                              OgpProgressCallback onProgress, QString outputPath,
                                                              std::uint32_t jpegQuality,
                                                              std::vector<bridge::OgpFusionComposeStep> steps);
  // The layered exports wait for the "live_portrait" pack, then take their result under the export slot's lock.
  QCoro::Task<QString> replaceFacesExportBatchPsdWithProgress(
      QString basePath, std::vector<bridge::OgpFusionComposeStep> steps, std::vector<std::string> layerNames,
      std::uint32_t maxLongSide, OgpProgressCallback onProgress, std::vector<bridge::OgpReplaceOp> ops,
      QString outputPath, std::vector<bridge::OgpPsdStrokeLayer> strokeLayers);
  // The layered PSD's composite that its stroke layers are drawn over, packed (u32 width and height, then RGBA).
  QCoro::Task<QByteArray> layeredPsdCompositeWithProgress(QString basePath,
                                                          std::vector<bridge::OgpFusionComposeStep> steps,
                                                          std::vector<std::string> layerNames,
                                                          std::uint32_t maxLongSide, OgpProgressCallback onProgress,
                                                          std::vector<bridge::OgpReplaceOp> ops);
  QCoro::Task<QString> replaceFacesExportBatchMaterialPackWithProgress(
      std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, QString basePath, std::vector<std::string> layerNames,
      std::uint32_t maxLongSide, OgpProgressCallback onProgress, float previewHeight, float previewWidth,
      std::vector<bridge::OgpReplaceOp> ops, QString outputPath);
  // The quality within 1..100; the written path.
  QCoro::Task<QString> cloneStampApply(QString imagePath, QString workingBasePath, QString outputPath,
                                       std::uint32_t jpegQuality, std::vector<bridge::OgpCloneStampStroke> strokes,
                                       float previewHeight, float previewWidth);
  // Waits for the pack, then warms the face's crop points (isTarget: a replacement's target face).
  QCoro::Task<QString> warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget);
  // A Preview buffer written at outputPath at quality 95 (PNG under a .png name); the path written.
  // Throws OgpEditStateError for a malformed buffer.
  QCoro::Task<QString> savePreviewRgbaAsJpeg(QString outputPath, QByteArray packed);

 private:
  QCoro::Task<> waitForLivePortrait();

  EngineApiClient* _client;
  OgpModelPackGate* _packs;
};
