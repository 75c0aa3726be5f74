// What the exports of a face-clustering project ask of the world outside the database: the engine's
// image calls (scaling to JPEG, image sizes, face avatars), the system's file manager, and the report of
// engine failures to telemetry. Tests derive from it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <bridge/records/face.h>
#include <bridge/records/face_avatar.h>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_face_cluster_api.h"

class AiEngineErrorTracker;
class EngineApiClient;

class APP_EXPORT FcExportBackend {
 public:
  using BatchProgress = std::function<void(int done, int total)>;

  // On the given engine client; engine failures go to `engineErrors` when one is given. Both must outlive
  // the backend. Without a client (a stand-in that answers the engine calls itself) the engine calls
  // here fail with std::logic_error.
  explicit FcExportBackend(EngineApiClient* client = nullptr, AiEngineErrorTracker* engineErrors = nullptr);
  virtual ~FcExportBackend();

  // The image as JPEG at `quality`, its long side brought down to maxLongSide (never enlarged).
  virtual QCoro::Task<QByteArray> resizeImage(QString imagePath, std::uint32_t maxLongSide, std::uint8_t quality);
  virtual QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath);
  // One square JPEG avatar around the face box.
  virtual QCoro::Task<QByteArray> extractFaceAvatar(QString imagePath, bridge::FaceBox box,
                                                    FaceAvatarLandmarks landmarks);
  // One JPEG per item in item order, empty where the engine could not cut; the wide crop of exports.
  virtual QCoro::Task<QList<QByteArray>> extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                                 BatchProgress onProgress);
  // Shows the folder in the file manager; a failure is only logged.
  virtual void openFolder(const QString& path);
  // An engine inference failure, for telemetry under the face-clustering module.
  virtual void trackEngineError(const std::exception& error);

 private:
  EngineApiClient& _client() const;

  EngineApiClient* _engineClient;
  AiEngineErrorTracker* _engineErrors;
};
