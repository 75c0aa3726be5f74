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
#include <set>
#include <vector>

#include "app_export.h"
#include "bridge/records/cluster.h"
#include "face_cluster/data/fc_cluster_model.h"
#include "data/face/face_model.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT ClusterRepository {
 public:
  static constexpr std::int64_t kCoverFaceLimit = 9;

  explicit ClusterRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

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

  // Clustering result storage (cluster_repository_save_result.cpp).
  // In one transaction: the faces of the results' photos that the project holds, one person per cluster
  // that stands for a person (confirmed or suspected) with its faces, cover face, photo count and a default
  // name, and the project's counts. A cluster's target index names an entry of `targetPersons`.
  QCoro::Task<> saveClusterResult(std::vector<bridge::FaceCluster> clusters,
                                  std::vector<bridge::ImageFaceResult> imageResults, std::int64_t projectId,
                                  std::vector<TargetPersonModel> targetPersons = {});
  // The confirmed persons among a result's clusters (suspected ones and the faces of nobody left out): what
  // the project's person count and its person list show once the result is stored.
  static std::int64_t confirmedPersonCount(const std::vector<bridge::FaceCluster>& clusters);
  // Removes the project's persons, faces and scene groups, so that it can be clustered again.
  QCoro::Task<> resetClustering(std::int64_t projectId);

  // Person export: photos by id (not marked deleted, database order); the photos of the project's confirmed
  // persons (only those given, unless none are) with at least minGroupFaces faces in all; and the most faces
  // on one such photo (1 when there is none).
  QCoro::Task<std::vector<ImageModel>> getImagesByIds(std::vector<std::int64_t> imageIds);
  QCoro::Task<std::set<std::int64_t>> getGroupPhotoImageIdsByClusterIds(std::int64_t projectId, std::int64_t minGroupFaces,
                                                                        std::vector<std::int64_t> clusterIds);
  QCoro::Task<std::int64_t> getMaxFaceCountByClusterIds(std::int64_t projectId, std::vector<std::int64_t> clusterIds);

  // Person and photo edits: merges, deletions, names, flags, and the photo counts and covers kept right
  // after faces change hands. Writes do not take the app-wide write turn.
  // The faces of the clusters lose them, then the rows go; one transaction.
  QCoro::Task<> deleteClusters(std::vector<std::int64_t> clusterIds);
  // The sources' faces join the target, which is recounted; the sources go. One transaction; the target id.
  QCoro::Task<std::int64_t> mergeClusters(std::vector<std::int64_t> sourceIds, std::int64_t targetId);
  QCoro::Task<> updateClusterImageCount(std::int64_t clusterId);
  // Gives a cluster without a cover one of its faces on a photo not marked deleted; a set cover stays.
  QCoro::Task<> ensureRepresentativeFace(std::int64_t clusterId);
  // After a recount: drops a cover that no longer shows the cluster and picks another when one is left.
  QCoro::Task<> clearRepresentativeFaceIfNeeded(std::int64_t clusterId);
  QCoro::Task<> updateClusterRepresentativeFace(std::int64_t clusterId, std::int64_t faceId);
  // None stores NULL: the person is unnamed again.
  QCoro::Task<> setClusterName(std::int64_t clusterId, std::optional<QString> name);
  // One face of the cluster on the photo (not marked deleted), with its photo; none when it has none.
  QCoro::Task<std::optional<FaceModel>> getFaceByImageAndCluster(std::int64_t imageId, std::int64_t clusterId);
  // Makes an isolated cluster a confirmed person.
  QCoro::Task<> updateClusterIsolated(std::int64_t clusterId);

  // Photo sidebar: the name of one cluster row; none when the row is missing or the name is NULL.
  QCoro::Task<std::optional<QString>> getClusterName(std::int64_t clusterId);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
