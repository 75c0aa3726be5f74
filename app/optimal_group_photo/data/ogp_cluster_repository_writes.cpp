// Eye states, single face rows and face deletion.
#include <algorithm>

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_row_insert.h"
#include "optimal_group_photo/data/ogp_sql.h"

void OgpClusterRepository::updateFacesEyeStatusBatch(SqliteConnection& db, const std::vector<OgpEyeStateUpdate>& updates) {
  ogpWriteEyeStates(db, false, updates);
}

QCoro::Task<> OgpClusterRepository::updateFacesEyeStatusBatch(std::vector<OgpEyeStateUpdate> updates) {
  if (updates.empty()) co_return;
  // The list is moved into the lambda, which then owns it for as long as the write takes.
  auto task = _database.runWrite([updates = std::move(updates)](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    // The static form opens no transaction, so the one above covers the whole batch; if a write
    // throws, the commit is not reached.
    updateFacesEyeStatusBatch(db, updates);
    transaction.commit();
  });
  co_await task;
}

void OgpClusterRepository::syncEyeStateAfterResave(SqliteConnection& db, const QSet<std::int64_t>& skipImageIds,
                                                   const std::map<std::int64_t, std::vector<OgpFaceModel>>& formerFaces,
                                                   std::int64_t projectId) {
  if (formerFaces.empty()) return;
  // Prepared once and reset for each photo. A photo that is deleted or belongs to another project
  // yields no ids, so its former faces fail the count check below and are passed over.
  SqliteStatement current = db.prepare(
      "SELECT f.id FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id "
      "WHERE f.image_id = ? AND i.project_id = ? AND i.is_deleted = 0 ORDER BY f.id ASC");
  std::vector<OgpEyeStateUpdate> updates;
  for (const auto& [imageId, faces] : formerFaces) {
    if (skipImageIds.contains(imageId)) continue;
    std::vector<OgpFaceModel> former = faces;
    // The former faces have to be in the same ascending id order as the current ones, because rows
    // are paired by position and not by id. Former ids 4 and 7 against current ids 21 and 25 hand
    // the state of 4 to 21 and that of 7 to 25. The sort works on a copy, as the map is const.
    std::sort(former.begin(), former.end(), [](const OgpFaceModel& a, const OgpFaceModel& b) { return a.id < b.id; });
    current.reset();
    current.bind(1, imageId).bind(2, projectId);
    std::vector<std::int64_t> currentIds;
    while (current.step()) currentIds.push_back(current.int64(0));
    // With a face more or less, positions no longer tell which face is which, and states could
    // land on the wrong person. The photo then keeps the states its rows have now.
    if (currentIds.size() != former.size()) continue;
    for (std::size_t i = 0; i < currentIds.size(); ++i) {
      updates.push_back(OgpEyeStateUpdate{currentIds[i], former[i].hasClosedEye, former[i].minEyeOpenProb});
    }
  }
  ogpWriteEyeStates(db, false, updates);
}

std::int64_t OgpClusterRepository::insertOgpFaceFromPipelineDetection(SqliteConnection& db,
                                                                      const bridge::FaceDetection& detection,
                                                                      const std::vector<float>& feature,
                                                                      bool hasClosedEye, std::int64_t imageId,
                                                                      std::optional<double> minEyeOpenProb) {
  return OgpFaceRowInsert(db).insert(imageId, detection, feature, hasClosedEye, minEyeOpenProb);
}

QCoro::Task<> OgpClusterRepository::insertOgpFacesFromImageResultUnclustered(QString imagePath,
                                                                             bridge::ImageFaceResult result,
                                                                             std::int64_t projectId) {
  // Checked before any database work, because the loop below reads embeddings[i] for every face
  // index.
  if (result.embeddings.size() != result.faces.size()) co_return;
  auto task = _database.runWrite([imagePath = std::move(imagePath), result = std::move(result), projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement lookup =
        db.prepare("SELECT id FROM ogp_images WHERE path = ? AND project_id = ? AND is_deleted = 0 LIMIT 1");
    lookup.bind(1, imagePath).bind(2, projectId);
    if (!lookup.step()) return;
    const std::int64_t imageId = lookup.int64(0);
    OgpFaceRowInsert insert(db);
    // Every face starts with its eyes taken as open and without a minimum probability.
    for (std::size_t i = 0; i < result.faces.size(); ++i) insert.insert(imageId, result.faces[i], result.embeddings[i], false);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<std::int64_t> OgpClusterRepository::insertOgpFaceAnchorFromBakedFace(OgpFaceModel bakedFace) {
  auto task = _database.runWrite([face = std::move(bakedFace)](SqliteConnection& db) { return OgpFaceRowInsert(db).insert(face); });
  co_return co_await task;
}

QCoro::Task<> OgpClusterRepository::deleteFaceById(std::int64_t faceId) {
  auto task = _database.runWrite([faceId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement reading = db.prepare("SELECT cluster_id FROM ogp_faces WHERE id = ?");
    reading.bind(1, faceId);
    if (!reading.step()) return;
    const std::optional<std::int64_t> clusterId = reading.isNull(0) ? std::nullopt : std::optional(reading.int64(0));
    // The cluster id has been copied out, so the read can end before the same table is written.
    reading.reset();
    if (clusterId) {
      // Changes the cluster only if this face represents it, and passes the role to the lowest
      // remaining id. With faces 10, 12 and 15 and 10 as representative, deleting 10 makes it 12.
      // The face still exists at this point, hence the id != ? in the subquery. If it was the last
      // one, MIN over no rows gives NULL.
      db.prepare(
            "UPDATE ogp_clusters SET representative_face_id = (SELECT MIN(id) FROM ogp_faces WHERE cluster_id = ? AND id != ?) "
            "WHERE id = ? AND representative_face_id = ?")
          .bind(1, *clusterId)
          .bind(2, faceId)
          .bind(3, *clusterId)
          .bind(4, faceId)
          .run();
    }
    db.prepare("DELETE FROM ogp_faces WHERE id = ?").bind(1, faceId).run();
    // Must follow the DELETE, or this face would still count its photo. The photo goes on counting
    // if another face of the cluster is on it. A cluster left without faces keeps its row, with a
    // count of 0.
    if (clusterId) recountClusterImages(db, *clusterId);
    transaction.commit();
  });
  co_await task;
}
