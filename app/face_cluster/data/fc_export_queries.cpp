// The reads of the person export: photos by id, group photos, and the scene folders of the photos.
#include <string>

#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster/data/fc_sql.h"

namespace {

// The face count of every photo of the project (not marked deleted) that shows a confirmed person of the
// project, only the given persons when there are any. Binds: project, project, the person ids.
std::string faceCountsOfPersonPhotos(const std::vector<std::int64_t>& clusterIds) {
  std::string persons =
      "SELECT p.image_id FROM fc_faces p JOIN fc_clusters c ON c.id = p.cluster_id "
      "WHERE c.project_id = ? AND c.is_isolated = 0";
  if (!clusterIds.empty()) persons = fc_sql::withPlaceholders((persons + " AND c.id IN").c_str(), clusterIds.size());
  return "SELECT i.id AS image_id, COUNT(f.id) AS face_count FROM fc_images i JOIN fc_faces f ON f.image_id = i.id "
         "WHERE i.project_id = ? AND i.is_deleted = 0 AND i.id IN (" +
         persons + ") GROUP BY i.id";
}

SqliteStatement preparePersonPhotos(SqliteConnection& db, const std::string& sql, std::int64_t projectId,
                                    const std::vector<std::int64_t>& clusterIds) {
  SqliteStatement statement = db.prepare(sql);
  statement.bind(1, projectId);
  statement.bind(2, projectId);
  fc_sql::bindIds(statement, clusterIds, 3);
  return statement;
}

}  // namespace

QCoro::Task<std::vector<ImageModel>> ClusterRepository::getImagesByIds(std::vector<std::int64_t> imageIds) {
  if (imageIds.empty()) co_return {};
  auto task = _database.run([imageIds = std::move(imageIds)](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare(fc_sql::withPlaceholders("SELECT * FROM fc_images WHERE is_deleted = 0 AND id IN", imageIds.size()));
    fc_sql::bindIds(statement, imageIds);
    return fc_sql::readAll<ImageModel>(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::set<std::int64_t>> ClusterRepository::getGroupPhotoImageIdsByClusterIds(
    std::int64_t projectId, std::int64_t minGroupFaces, std::vector<std::int64_t> clusterIds) {
  auto task = _database.run([projectId, minGroupFaces, clusterIds = std::move(clusterIds)](SqliteConnection& db) {
    SqliteStatement statement =
        preparePersonPhotos(db, faceCountsOfPersonPhotos(clusterIds) + " HAVING COUNT(f.id) >= ?", projectId, clusterIds);
    statement.bind(3 + static_cast<int>(clusterIds.size()), minGroupFaces);
    std::set<std::int64_t> imageIds;
    while (statement.step()) imageIds.insert(statement.int64(0));
    return imageIds;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> ClusterRepository::getMaxFaceCountByClusterIds(std::int64_t projectId,
                                                                         std::vector<std::int64_t> clusterIds) {
  auto task = _database.run([projectId, clusterIds = std::move(clusterIds)](SqliteConnection& db) -> std::int64_t {
    SqliteStatement statement = preparePersonPhotos(
        db, "SELECT MAX(face_count) FROM (" + faceCountsOfPersonPhotos(clusterIds) + ")", projectId, clusterIds);
    if (!statement.step() || statement.isNull(0)) return 1;
    return statement.int64(0);
  });
  co_return co_await task;
}

QCoro::Task<FcExportSceneFolders> FcSceneRepository::mapImageIdToExportSceneFolderNames(std::int64_t projectId) {
  auto scenesTask = listSceneClusters(projectId);
  const std::vector<FcSceneCluster> scenes = co_await std::move(scenesTask);
  if (scenes.empty()) co_return FcExportSceneFolders{};
  auto linksTask = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT l.image_id, l.scene_cluster_id FROM fc_image_scenes l JOIN fc_scene_clusters c ON c.id = "
        "l.scene_cluster_id WHERE c.project_id = ? ORDER BY l.image_id, c.sort_order, c.id");
    statement.bind(1, projectId);
    std::vector<FcImageSceneLink> links;
    while (statement.step()) links.push_back({statement.int64(0), statement.int64(1)});
    return links;
  });
  const std::vector<FcImageSceneLink> links = co_await std::move(linksTask);
  co_return fcBuildExportSceneFolders(scenes, links);
}
