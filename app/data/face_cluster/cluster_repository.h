// Person clusters of a face-clustering project (fc_clusters) and the faces and photos behind them: the
// cluster list with covers and confidences, a cluster's faces and photos, the photos in no cluster, the
// covers of a project card, and creating and naming clusters. Database failures reach the caller as
// exceptions, except in getRepresentativeFace.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_cluster_model.h"
#include "data/face_cluster/fc_face_model.h"
#include "data/face_cluster/fc_image_model.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT ClusterRepository {
 public:
  static constexpr std::int64_t kCoverFaceLimit = 9;

  explicit ClusterRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());
  // The process-wide database.
  ClusterRepository();

  // Largest first (isolated clusters among them), each with its cover face (none when its photo is marked
  // deleted) and the mean confidence of its faces.
  QCoro::Task<std::vector<ClusterModel>> getProjectClusters(std::int64_t projectId);
  // The cluster's faces on photos not marked deleted, by face id, each with its photo.
  QCoro::Task<std::vector<FaceModel>> getClusterFaces(std::int64_t clusterId);
  // None when the face or its photo is gone, and on any failure (logged).
  QCoro::Task<std::optional<FaceModel>> getRepresentativeFace(std::int64_t faceId);
  // The cover faces of the kCoverFaceLimit largest confirmed persons, each with its photo.
  QCoro::Task<std::vector<FaceModel>> getProjectClustersRepresentativeFaces(std::int64_t projectId);
  // Photos where the person is alone first; then natural file-name order; then photo id.
  QCoro::Task<std::vector<ImageModel>> getClusterImages(std::int64_t clusterId);
  // Photos of the project not marked deleted with no face in any cluster.
  QCoro::Task<std::int64_t> getUnclassifiedImageCount(std::int64_t projectId);
  QCoro::Task<std::vector<ImageModel>> getUnclassifiedImages(std::int64_t projectId);
  QCoro::Task<ClusterModel> createCluster(std::int64_t projectId, std::optional<QString> name);
  // The number of rows changed.
  QCoro::Task<std::int64_t> updateClusterName(std::int64_t clusterId, QString name);
  QCoro::Task<> updateClusterNameWithNamedCoverPath(std::int64_t clusterId, QString name, std::optional<QString> coverPath);
  QCoro::Task<> clearNamedCoverImagePathByProject(std::int64_t projectId);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
