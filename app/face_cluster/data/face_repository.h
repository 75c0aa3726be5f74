// The face rows of face-clustering projects (fc_faces) as the photo edits change them: faces handed from
// one person to another, given to a person or taken from one photo by photo, copied to further persons,
// and placeholder faces that let a photo without a detected face belong to a person. Writes run on the
// shared database without the app-wide write turn. Database failures reach the caller as exceptions.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_export.h"
#include "data/face/face_model.h"

class AppDatabase;

// "SELECT <face columns and its photo's> FROM fc_faces <join> fc_images ON ..." for FaceModel::fromMap.
APP_EXPORT std::string fcFaceWithImageSelect(const char* join);

class APP_EXPORT FaceRepository {
 public:
  // The embedding of a placeholder face: zero values, as many as a detected face has.
  static constexpr std::size_t kPlaceholderFeatureBytes = 2048;
  static constexpr double kUnknownImageSide = 100;

  explicit FaceRepository(AppDatabase& database);

  // Each batch below is one transaction with one statement per photo; an empty list does nothing.
  // The source's faces on these photos go to the target.
  QCoro::Task<> batchUpdateFacesClusterIdByImageAndCluster(std::vector<std::int64_t> imageIds, std::int64_t targetClusterId,
                                                           std::int64_t sourceClusterId);
  // The faces without a person on these photos go to the person.
  QCoro::Task<> batchSetUnclassifiedFacesClusterId(std::int64_t clusterId, std::vector<std::int64_t> imageIds);
  // The person's faces on these photos are left without a person.
  QCoro::Task<> batchClearFacesClusterIdByImageAndCluster(std::int64_t clusterId, std::vector<std::int64_t> imageIds);
  // The source's faces on these photos are copied, as new rows, to the target; the source keeps its own.
  QCoro::Task<> batchCopyFacesByImageAndCluster(std::vector<std::int64_t> imageIds, std::int64_t sourceClusterId,
                                                std::int64_t targetClusterId);
  // A face covering the whole photo with a zero embedding and no confidence or landmarks; its id.
  QCoro::Task<std::int64_t> createPlaceholderFace(std::int64_t clusterId, std::int64_t imageId, double imageWidth,
                                                  double imageHeight);
  // The photo's faces by id, each with the photo; none when the photo is marked deleted.
  QCoro::Task<std::vector<FaceModel>> getImageFaces(std::int64_t imageId);

 private:
  // Runs `sql` once per photo in one transaction, binding `before`, the photo id, then `after`.
  QCoro::Task<> runPerImage(const char* sql, std::vector<std::int64_t> imageIds, std::vector<std::int64_t> before,
                            std::vector<std::int64_t> after);

  AppDatabase& _database;
};
