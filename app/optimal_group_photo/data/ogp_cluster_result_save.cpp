// Storing a clustering result inside the caller's transaction, and clearing one so that the project can be
// clustered anew.
#include <QString>

#include <algorithm>

#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_row_insert.h"
#include "optimal_group_photo/data/ogp_sql.h"

namespace {

// The stored id of every engine face by its running number over all image results; none for the faces of a
// result whose photo has no row (its faces still take their numbers, as the engine counts them).
using OgpStoredFaces = std::vector<std::optional<std::int64_t>>;
// The row of every cluster in list order; none for the group of faces that belong to no person.
using OgpClusterRows = std::vector<std::optional<std::int64_t>>;

// The position in the returned list is the engine's face number, so every face must add exactly
// one entry. With 2 faces on the first photo, 3 on a second one without a row and 1 on a third,
// the list has 6 entries, 2 to 4 are empty and the third photo's face is number 5.
OgpStoredFaces ogpInsertResultFaces(SqliteConnection& db, const std::vector<bridge::ImageFaceResult>& results,
                                    std::int64_t projectId) {
  SqliteStatement lookup =
      db.prepare("SELECT id FROM ogp_images WHERE path = ? AND project_id = ? AND is_deleted = 0 LIMIT 1");
  OgpFaceRowInsert insert(db);
  OgpStoredFaces stored;
  const std::vector<float> noFeature;
  for (const bridge::ImageFaceResult& result : results) {
    lookup.reset();
    lookup.bind(1, std::string_view(result.image_path)).bind(2, projectId);
    const std::optional<std::int64_t> imageId = lookup.step() ? std::optional(lookup.int64(0)) : std::nullopt;
    for (std::size_t i = 0; i < result.faces.size(); ++i) {
      if (!imageId) {
        stored.emplace_back();
        continue;
      }
      // A face without a matching embedding is still stored, with an empty feature; dropping it
      // would shift the numbers of all later faces. noFeature is declared outside the loops so
      // that this reference stays valid.
      const std::vector<float>& feature = i < result.embeddings.size() ? result.embeddings[i] : noFeature;
      stored.emplace_back(insert.insert(*imageId, result.faces[i], feature, false));
    }
  }
  return stored;
}

// A number past the end is treated like a face that was not stored, so callers have one case to
// skip.
std::optional<std::int64_t> ogpStoredFace(const OgpStoredFaces& faces, std::uint64_t number) {
  return number < faces.size() ? faces[number] : std::nullopt;
}

OgpClusterRows ogpInsertClusterRows(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters,
                                    std::int64_t projectId, std::int64_t nowMs) {
  // The count starts at 0 and is set by ogpLinkClusterFaces once the faces point to their cluster.
  SqliteStatement insert = db.prepare(
      "INSERT INTO ogp_clusters (project_id, image_count, is_isolated, created_at, updated_at) VALUES (?, 0, ?, ?, ?)");
  OgpClusterRows rows;
  for (const bridge::FaceCluster& cluster : clusters) {
    if (cluster.is_noise) {
      // The empty entry keeps rows[c] in step with clusters[c], on which linking and naming rely.
      rows.emplace_back();
      continue;
    }
    insert.reset();
    insert.bind(1, projectId).bind(2, cluster.is_isolated ? 1 : 0).bind(3, nowMs).bind(4, nowMs).run();
    // Has to be read before the connection inserts anything else.
    rows.emplace_back(db.lastInsertRowId());
  }
  return rows;
}

void ogpLinkClusterFaces(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters,
                         const OgpClusterRows& rows, const OgpStoredFaces& faces) {
  SqliteStatement link = db.prepare("UPDATE ogp_faces SET cluster_id = ? WHERE id = ?");
  SqliteStatement representative = db.prepare("UPDATE ogp_clusters SET representative_face_id = ? WHERE id = ?");
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    for (const std::uint64_t number : clusters[c].face_indices) {
      const std::optional<std::int64_t> faceId = ogpStoredFace(faces, number);
      if (!faceId) continue;
      link.reset();
      // For the group that belongs to no person rows[c] is empty, so its faces get NULL as
      // cluster.
      ogp_sql::bindOrNull(link, 1, rows[c]);
      link.bind(2, *faceId).run();
    }
    if (!rows[c]) continue;
    // If the representative's photo has no row, the column stays as inserted and the cluster does
    // not show up among the project's representative faces.
    if (const std::optional<std::int64_t> face = ogpStoredFace(faces, clusters[c].representative_face_index)) {
      representative.reset();
      representative.bind(1, *face).bind(2, *rows[c]).run();
    }
    // Comes after the links, because the count is taken from the faces' cluster_id.
    OgpClusterRepository::recountClusterImages(db, *rows[c]);
  }
}

// "人物1", "人物2"… by ascending ordering key (the engine's cluster id), isolated clusters included.
void ogpNameClusters(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters, const OgpClusterRows& rows) {
  // Sorts positions instead of the clusters themselves, since rows can only be looked up by list
  // position. Cluster ids 7, 2 and 5 at positions 0, 1 and 2 give the order 1, 2, 0, so the
  // cluster with id 2 becomes "人物1" and the one with id 7 "人物3".
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    if (!clusters[c].is_noise) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&clusters](std::size_t a, std::size_t b) { return clusters[a].cluster_id < clusters[b].cluster_id; });
  SqliteStatement name = db.prepare("UPDATE ogp_clusters SET name = ? WHERE id = ?");
  int counter = 1;
  for (const std::size_t c : order) {
    if (!rows[c]) continue;
    name.reset();
    name.bind(1, QStringLiteral("人物%1").arg(counter++)).bind(2, *rows[c]).run();
  }
}

}  // namespace

void OgpClusterRepository::saveClusterResult(SqliteConnection& db, const std::vector<bridge::FaceCluster>& clusters,
                                             const std::vector<bridge::ImageFaceResult>& imageResults,
                                             std::int64_t projectId, std::int64_t nowMs) {
  // Faces and clusters are stored first because linking needs the row ids of both. Earlier
  // clusters are not removed here, so a project that is clustered anew has to go through
  // resetClustering before this.
  const OgpStoredFaces faces = ogpInsertResultFaces(db, imageResults, projectId);
  const OgpClusterRows rows = ogpInsertClusterRows(db, clusters, projectId, nowMs);
  ogpLinkClusterFaces(db, clusters, rows, faces);
  ogpNameClusters(db, clusters, rows);
  // Isolated clusters count as groups but not as persons: three ordinary clusters, one isolated
  // and one noise group give person_count 3 and cluster_count 4.
  const auto persons = std::count_if(clusters.begin(), clusters.end(),
                                     [](const bridge::FaceCluster& c) { return !c.is_noise && !c.is_isolated; });
  const auto groups = std::count_if(clusters.begin(), clusters.end(), [](const bridge::FaceCluster& c) { return !c.is_noise; });
  db.prepare("UPDATE ogp_projects SET person_count = ?, cluster_count = ?, is_clustered = 1, updated_at = ? WHERE id = ?")
      .bind(1, static_cast<std::int64_t>(persons))
      .bind(2, static_cast<std::int64_t>(groups))
      .bind(3, nowMs)
      .bind(4, projectId)
      .run();
}

void OgpClusterRepository::recountClusterImages(SqliteConnection& db, std::int64_t clusterId) {
  // DISTINCT counts a photo once however many of the cluster's faces are on it: faces on photos 4,
  // 4 and 9 give 2, or 1 when photo 9 is deleted.
  db.prepare(
        "UPDATE ogp_clusters SET image_count = (SELECT COUNT(DISTINCT ogp_images.id) FROM ogp_faces JOIN ogp_images "
        "ON ogp_faces.image_id = ogp_images.id WHERE ogp_faces.cluster_id = ? AND ogp_images.is_deleted = 0) WHERE id = ?")
      .bind(1, clusterId)
      .bind(2, clusterId)
      .run();
}

void OgpClusterRepository::resetClustering(SqliteConnection& db, std::int64_t projectId, std::int64_t nowMs) {
  std::vector<std::int64_t> clusterIds;
  SqliteStatement reading = db.prepare("SELECT id FROM ogp_clusters WHERE project_id = ?");
  reading.bind(1, projectId);
  while (reading.step()) clusterIds.push_back(reading.int64(0));
  // Without clusters there is nothing to unlink or remove, and the IN lists are never built empty.
  if (!clusterIds.empty()) {
    const std::string list = ogp_sql::placeholderList(clusterIds.size());
    // Reaches faces on deleted photos as well. The face deletion further down leaves those rows in
    // place, and without this step they would keep the id of a cluster that no longer exists.
    SqliteStatement unlink = db.prepare("UPDATE ogp_faces SET cluster_id = NULL WHERE cluster_id IN (" + list + ")");
    ogp_sql::bindIdList(unlink, clusterIds);
    unlink.run();
    SqliteStatement remove = db.prepare("DELETE FROM ogp_clusters WHERE id IN (" + list + ")");
    ogp_sql::bindIdList(remove, clusterIds);
    remove.run();
  }
  db.prepare("DELETE FROM ogp_faces WHERE image_id IN (SELECT id FROM ogp_images WHERE project_id = ? AND is_deleted = 0)")
      .bind(1, projectId)
      .run();
  // Takes back what saveClusterResult wrote to the project and also clears primary_image_id;
  // is_clustered stays 0 until a new result is saved.
  db.prepare(
        "UPDATE ogp_projects SET is_clustered = 0, person_count = 0, cluster_count = 0, primary_image_id = NULL, "
        "updated_at = ? WHERE id = ?")
      .bind(1, nowMs)
      .bind(2, projectId)
      .run();
}
