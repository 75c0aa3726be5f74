// What the open roster project asks of the engine outside its operations' own streams: a photo's pixel
// size and the stop of every running face task. A test gives a double.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <bridge/records/cluster.h>
#include <bridge/records/face_avatar.h>
#include <bridge/records/image_tools.h>
#include <bridge/records/progress.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "bridge_client/engine_face_cluster_api.h"

class EngineApiClient;

// How a run of the batch face pipeline reports back while its stream is read.
struct GprFacePipelineCalls {
  // The stream's cancel, once the stream has started.
  std::function<void(std::function<void()> cancelStream)> streamStarted;
  // Every stream item; false leaves the stream and fetches nothing.
  std::function<bool(const bridge::ClusterProgress&)> onItem;
  // Asked once the stream has ended: false fetches nothing.
  std::function<bool()> stillWanted;
};

struct GprFacePipelineRequest {
  QStringList paths;
  double similarityThreshold = 0.45;
  bool singlePersonPhotos = false;
  FaceBatchOptions options;
};

// The face pipeline run over single-person photos: one face each, the whole photo when none is found.
APP_EXPORT GprFacePipelineRequest gprSinglePhotoFaceRequest(QStringList paths);

class APP_EXPORT GprDetailEngine {
 public:
  virtual ~GprDetailEngine();
  // Read from the file's header, without decoding.
  virtual QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) = 0;
  // Every face task of the engine, whichever tool started it.
  virtual QCoro::Task<> cancelAllFaceTasks() = 0;
  // The batch face pipeline over the paths and then its result; none when the stream was left or the
  // result is no longer wanted. The engine's one held result is kept for this run until it is taken.
  virtual QCoro::Task<std::optional<bridge::ClusterResult>> runFacePipeline(GprFacePipelineRequest request,
                                                                            GprFacePipelineCalls calls) = 0;
  // Writes the region (photo pixels) as a JPEG and answers the area it shows with the JPEG's size.
  virtual QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, QRectF region, QString outputPath,
                                                                        std::uint8_t quality) = 0;
  // One encoded avatar per item, in item order (empty where the engine could not crop); onProgress gets the
  // crops done and the total, and the batch yields to the UI after each.
  virtual QCoro::Task<QList<QByteArray>> cropAvatars(std::vector<bridge::FaceAvatarBatchItem> items,
                                                     std::function<void(int done, int total)> onProgress) = 0;
  // The text lines recognised on each photo, in path order; onProgress runs for every stream item.
  virtual QCoro::Task<QList<QStringList>> recogniseTexts(QStringList paths, bool fastOcr,
                                                         std::function<void(const bridge::OcrBatchProgress&)> onProgress) = 0;
};

// The engine through the bridge client.
class APP_EXPORT GprDetailEngineClient final : public GprDetailEngine {
 public:
  explicit GprDetailEngineClient(EngineApiClient& client) : _client(&client) {}
  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override;
  QCoro::Task<> cancelAllFaceTasks() override;
  QCoro::Task<std::optional<bridge::ClusterResult>> runFacePipeline(GprFacePipelineRequest request,
                                                                    GprFacePipelineCalls calls) override;
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, QRectF region, QString outputPath,
                                                                std::uint8_t quality) override;
  QCoro::Task<QList<QStringList>> recogniseTexts(QStringList paths, bool fastOcr,
                                                 std::function<void(const bridge::OcrBatchProgress&)> onProgress) override;
  QCoro::Task<QList<QByteArray>> cropAvatars(std::vector<bridge::FaceAvatarBatchItem> items,
                                             std::function<void(int done, int total)> onProgress) override;

 private:
  EngineApiClient* _client;
};
