// The baked bases of best-group photos (ogp_baked_images) and the faces found again on them
// (ogp_baked_faces). Writes that belong to a bake run only on the bake's transaction.
#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge/records/eye.h"
#include "bridge/records/face.h"
#include "optimal_group_photo/data/ogp_baked_image_model.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT OgpBakedImageRepository {
 public:
  explicit OgpBakedImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<std::optional<OgpBakedImageModel>> getByImageId(std::int64_t imageId);
  // Baked photos of the project that are not deleted.
  QCoro::Task<QSet<std::int64_t>> imageIdsWithBakedInProject(std::int64_t projectId);

  static std::optional<OgpBakedImageModel> getByImageId(SqliteConnection& db, std::int64_t imageId);
  // The photo's one row, with the path normalised and baked_at = nowMs.
  static void upsert(SqliteConnection& db, std::int64_t imageId, const QString& path, std::optional<std::int64_t> width,
                     std::optional<std::int64_t> height, std::optional<std::int64_t> fileSize, std::int64_t nowMs);
  static void removeForImage(SqliteConnection& db, std::int64_t imageId);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};

class APP_EXPORT OgpBakedFaceRepository {
 public:
  explicit OgpBakedFaceRepository(AppDatabase& database);

  // By baked face id, with their photo.
  QCoro::Task<std::vector<OgpFaceModel>> getFacesForImage(std::int64_t imageId);
  QCoro::Task<std::optional<OgpFaceModel>> getById(std::int64_t bakedFaceId);
  // The baked face of this photo that stands for the original face.
  QCoro::Task<std::optional<OgpFaceModel>> getByOriginalFaceId(std::int64_t imageId, std::int64_t originalFaceId);
  QCoro::Task<> updateOriginalFaceId(std::int64_t bakedFaceId, std::int64_t originalFaceId);
  // In a transaction of its own; nothing for an empty list.
  QCoro::Task<> updateFacesEyeStatusBatch(std::vector<OgpEyeStateUpdate> updates);

  // Replaces the photo's baked faces by the detections on its baked base; nothing when the detections and
  // features differ in number. Clusters, anchors and eye states go by detection index.
  static void replaceForImage(SqliteConnection& db, std::int64_t bakedImageId,
                              const std::map<std::size_t, std::int64_t>& clusterIdByIndex,
                              const std::optional<bridge::OgpEyeBatchOutput>& eyeOutput, std::int64_t imageId,
                              const bridge::ImageFaceResult& detections,
                              const std::map<std::size_t, std::int64_t>& originalFaceIdByIndex);
  static void removeForImage(SqliteConnection& db, std::int64_t imageId);

 private:
  AppDatabase& _database;
};
