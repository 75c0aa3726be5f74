// Faces (ogp_faces) and person clusters (ogp_clusters) of best-group projects. Database failures reach the
// caller as exceptions. Operations that later imports, re-clusterings and bakes run inside their own
// transaction have a synchronous form on the caller's connection; the awaited forms run on the shared database.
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
#include "bridge/records/cluster.h"
#include "bridge/records/face.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT OgpClusterRepository {
 public:
  static constexpr std::size_t kRepresentativeFaces = 9;

  explicit OgpClusterRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // By face id, without photo.
  QCoro::Task<std::vector<OgpFaceModel>> getFacesForImage(std::int64_t imageId);
  // With their photos, of the project's photos that are not deleted.
  QCoro::Task<std::vector<OgpFaceModel>> getFacesForProject(std::int64_t projectId);
  QCoro::Task<std::optional<OgpFaceModel>> getRepresentativeFace(std::int64_t faceId);
  // The representative faces of the clusters with the most photos first, at most nine.
  QCoro::Task<std::vector<OgpFaceModel>> getProjectClustersRepresentativeFaces(std::int64_t projectId);
  // The cluster's faces on the project's other photos, by face id.
  QCoro::Task<std::vector<OgpFaceModel>> getReplacementCandidates(std::int64_t clusterId, std::int64_t excludedImageId,
                                                                  std::int64_t projectId);
  // Faces like a face without cluster, by cosine of the embeddings (ogpMostSimilarFaces).
  QCoro::Task<std::vector<OgpFaceModel>> getSimilarFaceReplacementCandidates(std::int64_t excludedImageId,
                                                                             std::int64_t projectId, OgpFaceModel face);
  static double faceFeatureDotProduct(const QByteArray& a, const QByteArray& b);
  // Photo id to its face ids, ascending, of the project's photos that are not deleted.
  QCoro::Task<std::map<std::int64_t, std::vector<std::int64_t>>> userPhotoFaceIdsSortedByImageId(std::int64_t projectId);
  // The trimmed name of the face's cluster; none when it has none or it is blank.
  QCoro::Task<std::optional<QString>> clusterNameForFaceId(std::int64_t faceId);
  // In a transaction of its own; nothing for an empty list.
  QCoro::Task<> updateFacesEyeStatusBatch(std::vector<OgpEyeStateUpdate> updates);
  // Stores the faces of one photo without cluster, in a transaction of its own; nothing when the result's
  // feature lists do not match its faces or the photo has no row.
  QCoro::Task<> insertOgpFacesFromImageResultUnclustered(QString imagePath, bridge::ImageFaceResult result,
                                                         std::int64_t projectId);
  // An ogp_faces row standing for a face found only on a baked base; its id.
  QCoro::Task<std::int64_t> insertOgpFaceAnchorFromBakedFace(OgpFaceModel bakedFace);
  // Deletes the face in one transaction, handing its cluster's representative role on and recounting photos.
  QCoro::Task<> deleteFaceById(std::int64_t faceId);

  // Synchronous forms on the caller's connection; none opens a transaction.
  static std::vector<OgpFaceModel> getFacesForImage(SqliteConnection& db, std::int64_t imageId);
  static std::vector<OgpFaceModel> getFacesForProject(SqliteConnection& db, std::int64_t projectId);
  static std::map<std::int64_t, std::vector<std::int64_t>> userPhotoFaceIdsSortedByImageId(SqliteConnection& db,
                                                                                            std::int64_t projectId);
  // Faces are numbered across all image results, stored or not, as the engine numbers them.
  static void saveClusterResult(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters,
                                const std::vector<bridge::ImageFaceResult>& imageResults, std::int64_t projectId,
                                std::int64_t nowMs);
  // Removes the project's clusters and the faces of its photos that are not deleted.
  static void resetClustering(SqliteConnection& db, std::int64_t projectId, std::int64_t nowMs);
  static void updateFacesEyeStatusBatch(SqliteConnection& db, const std::vector<OgpEyeStateUpdate>& updates);
  // Gives each photo's current faces the eye state of its former faces by position, when the counts match.
  static void syncEyeStateAfterResave(SqliteConnection& db, const QSet<std::int64_t>& skipImageIds,
                                      const std::map<std::int64_t, std::vector<OgpFaceModel>>& formerFaces,
                                      std::int64_t projectId);
  // Writes the number of the cluster's distinct photos that are not deleted.
  static void recountClusterImages(SqliteConnection& db, std::int64_t clusterId);
  static std::int64_t insertOgpFaceFromPipelineDetection(SqliteConnection& db, const bridge::FaceDetection& detection,
                                                         const std::vector<float>& feature, bool hasClosedEye,
                                                         std::int64_t imageId,
                                                         std::optional<double> minEyeOpenProb = std::nullopt);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
