// Storing a clustering run's result, and clearing it again so that the project can be clustered anew.
#include <QString>

#include <algorithm>
#include <optional>

#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "data/face/face_feature.h"
#include "data/face/face_landmarks.h"
#include "face_cluster/data/fc_sql.h"

namespace {

// The stored face id of every engine face, by the engine's running index over all image results; none for
// the faces of a photo the project does not hold. The engine numbers every result's faces, so a skipped
// photo keeps its places and the indices of the later faces stay right.
using StoredFaces = std::vector<std::optional<std::int64_t>>;
// The person row of every cluster, in cluster order; none for a cluster that stands for no person.
using ClusterRows = std::vector<std::optional<std::int64_t>>;

std::optional<std::int64_t> projectImageId(SqliteStatement& lookup, const std::string& path, std::int64_t projectId) {
  lookup.reset();
  lookup.bind(1, std::string_view(path)).bind(2, projectId);
  if (!lookup.step()) return std::nullopt;
  return lookup.int64(0);
}

void insertFace(SqliteStatement& insert, std::int64_t imageId, const bridge::FaceDetection& face,
                const std::vector<float>* embedding) {
  insert.reset();
  insert.bind(1, imageId);
  insert.bind(2, double{face.box.x}).bind(3, double{face.box.y});
  insert.bind(4, double{face.box.width}).bind(5, double{face.box.height});
  insert.bind(6, double{face.score});
  insert.bindBlob(7, encodeFaceFeature(embedding != nullptr ? std::span<const float>(*embedding) : std::span<const float>()));
  const FaceLandmarks landmarks = face.landmarks ? FaceLandmarks::fromEngine(*face.landmarks) : FaceLandmarks{};
  landmarks.bindTo(insert, 8);
  insert.run();
}

StoredFaces insertFaces(SqliteConnection& db, const std::vector<bridge::ImageFaceResult>& imageResults,
                        std::int64_t projectId) {
  SqliteStatement lookup =
      db.prepare("SELECT id FROM fc_images WHERE path = ? AND project_id = ? AND is_deleted = 0 LIMIT 1");
  SqliteStatement insert = db.prepare(
      "INSERT INTO fc_faces (image_id, x, y, width, height, confidence, feature, left_eye_x, left_eye_y, right_eye_x, "
      "right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  StoredFaces stored;
  for (const bridge::ImageFaceResult& result : imageResults) {
    const std::optional<std::int64_t> imageId = projectImageId(lookup, result.image_path, projectId);
    for (std::size_t i = 0; i < result.faces.size(); ++i) {
      if (!imageId) {
        stored.emplace_back();
        continue;
      }
      const std::vector<float>* embedding = i < result.embeddings.size() ? &result.embeddings[i] : nullptr;
      insertFace(insert, *imageId, result.faces[i], embedding);
      stored.emplace_back(db.lastInsertRowId());
    }
  }
  return stored;
}

std::optional<std::int64_t> storedFace(const StoredFaces& faces, std::uint64_t index) {
  return index < faces.size() ? faces[index] : std::nullopt;
}

std::optional<std::int64_t> targetPersonId(const bridge::FaceCluster& cluster,
                                           const std::vector<TargetPersonModel>& targetPersons) {
  if (!cluster.target_person_index || *cluster.target_person_index >= targetPersons.size()) return std::nullopt;
  return targetPersons[*cluster.target_person_index].id;
}

ClusterRows insertClusters(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters, std::int64_t projectId,
                           const std::vector<TargetPersonModel>& targetPersons, std::int64_t now) {
  SqliteStatement insert = db.prepare(
      "INSERT INTO fc_clusters (project_id, image_count, is_isolated, target_person_id, created_at, updated_at) "
      "VALUES (?, 0, ?, ?, ?, ?)");
  ClusterRows rows;
  for (const bridge::FaceCluster& cluster : clusters) {
    if (cluster.is_noise) {
      rows.emplace_back();
      continue;
    }
    insert.reset();
    insert.bind(1, projectId).bind(2, cluster.is_isolated ? 1 : 0);
    fc_sql::bindOptional(insert, 3, targetPersonId(cluster, targetPersons));
    insert.bind(4, now).bind(5, now).run();
    rows.emplace_back(db.lastInsertRowId());
  }
  return rows;
}

void setFaceCluster(SqliteConnection& db, std::int64_t faceId, std::optional<std::int64_t> clusterId) {
  SqliteStatement statement = db.prepare("UPDATE fc_faces SET cluster_id = ? WHERE id = ?");
  fc_sql::bindOptional(statement, 1, clusterId);
  statement.bind(2, faceId).run();
}

void linkCluster(SqliteConnection& db, const bridge::FaceCluster& cluster, std::optional<std::int64_t> row,
                 const StoredFaces& faces) {
  if (!cluster.is_noise && !row) return;
  for (const std::uint64_t index : cluster.face_indices) {
    if (const std::optional<std::int64_t> faceId = storedFace(faces, index)) setFaceCluster(db, *faceId, row);
  }
  if (!row) return;
  if (const std::optional<std::int64_t> cover = storedFace(faces, cluster.representative_face_index)) {
    db.prepare("UPDATE fc_clusters SET representative_face_id = ? WHERE id = ?").bind(1, *cover).bind(2, *row).run();
  }
  const std::int64_t photos =
      fc_sql::scalar(db,
                     "SELECT COUNT(DISTINCT f.image_id) FROM fc_faces f JOIN fc_images i ON i.id = f.image_id "
                     "WHERE f.cluster_id = ? AND i.is_deleted = 0",
                     *row)
          .value_or(0);
  db.prepare("UPDATE fc_clusters SET image_count = ? WHERE id = ?").bind(1, photos).bind(2, *row).run();
}

// "人物1", "人物2", ... from the smallest person up, suspected clusters in the same numbering.
void nameClusters(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters, const ClusterRows& rows) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (!clusters[i].is_noise) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return clusters[a].face_count < clusters[b].face_count; });
  SqliteStatement rename = db.prepare("UPDATE fc_clusters SET name = ? WHERE id = ?");
  int counter = 1;
  for (const std::size_t i : order) {
    if (!rows[i]) continue;
    rename.reset();
    rename.bind(1, QStringLiteral("人物%1").arg(counter++)).bind(2, *rows[i]).run();
  }
}

void updateProjectCounts(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters, std::int64_t projectId,
                         std::int64_t now) {
  const auto stored = std::ranges::count_if(clusters, [](const auto& c) { return !c.is_noise; });
  db.prepare("UPDATE fc_projects SET person_count = ?, cluster_count = ?, is_clustered = 1, updated_at = ? WHERE id = ?")
      .bind(1, ClusterRepository::confirmedPersonCount(clusters))
      .bind(2, static_cast<std::int64_t>(stored))
      .bind(3, now)
      .bind(4, projectId)
      .run();
}

std::vector<std::int64_t> projectClusterIds(SqliteConnection& db, std::int64_t projectId) {
  SqliteStatement statement = db.prepare("SELECT id FROM fc_clusters WHERE project_id = ?");
  statement.bind(1, projectId);
  std::vector<std::int64_t> ids;
  while (statement.step()) ids.push_back(statement.int64(0));
  return ids;
}

}  // namespace

std::int64_t ClusterRepository::confirmedPersonCount(const std::vector<bridge::FaceCluster>& clusters) {
  return std::ranges::count_if(clusters, [](const auto& c) { return !c.is_noise && !c.is_isolated; });
}

QCoro::Task<> ClusterRepository::saveClusterResult(std::vector<bridge::FaceCluster> clusters,
                                                   std::vector<bridge::ImageFaceResult> imageResults,
                                                   std::int64_t projectId, std::vector<TargetPersonModel> targetPersons) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([clusters = std::move(clusters), imageResults = std::move(imageResults), projectId,
               targetPersons = std::move(targetPersons), now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    const StoredFaces faces = insertFaces(db, imageResults, projectId);
    const ClusterRows rows = insertClusters(db, clusters, projectId, targetPersons, now);
    for (std::size_t i = 0; i < clusters.size(); ++i) linkCluster(db, clusters[i], rows[i], faces);
    nameClusters(db, clusters, rows);
    updateProjectCounts(db, clusters, projectId, now);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> ClusterRepository::resetClustering(std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    const std::vector<std::int64_t> clusterIds = projectClusterIds(db, projectId);
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM fc_image_scenes WHERE image_id IN (SELECT id FROM fc_images WHERE project_id = ?)")
        .bind(1, projectId)
        .run();
    db.prepare("DELETE FROM fc_scene_clusters WHERE project_id = ?").bind(1, projectId).run();
    if (!clusterIds.empty()) {
      fc_sql::runForIds(db, "UPDATE fc_faces SET cluster_id = NULL WHERE cluster_id IN", clusterIds);
      fc_sql::runForIds(db, "DELETE FROM fc_clusters WHERE id IN", clusterIds);
    }
    db.prepare("DELETE FROM fc_faces WHERE image_id IN (SELECT id FROM fc_images WHERE project_id = ? AND is_deleted = 0)")
        .bind(1, projectId)
        .run();
    db.prepare(
          "UPDATE fc_projects SET is_clustered = 0, person_count = 0, cluster_count = 0, is_scene_split = 0, "
          "updated_at = ? WHERE id = ?")
        .bind(1, now)
        .bind(2, projectId)
        .run();
    transaction.commit();
  });
  co_await task;
}
