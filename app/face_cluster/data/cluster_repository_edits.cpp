// The writes of the person and photo edits on fc_clusters, and the rules that keep a person's photo count
// and cover face right after its faces changed hands.
#include <algorithm>

#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/face_repository.h"
#include "face_cluster/data/fc_sql.h"

namespace {

// Photos not marked deleted on which at least one face carries the person.
std::int64_t countClusterImages(SqliteConnection& db, std::int64_t clusterId) {
  return fc_sql::scalar(db,
                        "SELECT COUNT(DISTINCT fc_images.id) as count FROM fc_images "
                        "INNER JOIN fc_faces ON fc_faces.image_id = fc_images.id "
                        "WHERE fc_faces.cluster_id = ? AND fc_images.is_deleted = 0",
                        clusterId)
      .value_or(0);
}

void writeImageCount(SqliteConnection& db, std::int64_t clusterId, std::int64_t count, std::int64_t now) {
  db.prepare("UPDATE fc_clusters SET image_count = ?, updated_at = ? WHERE id = ?").bind(1, count).bind(2, now).bind(3, clusterId).run();
}

void writeCover(SqliteConnection& db, std::int64_t clusterId, std::optional<std::int64_t> faceId, std::int64_t now) {
  SqliteStatement statement = db.prepare("UPDATE fc_clusters SET representative_face_id = ?, updated_at = ? WHERE id = ?");
  fc_sql::bindOptional(statement, 1, faceId);
  statement.bind(2, now).bind(3, clusterId).run();
}

struct CoverState {
  std::int64_t imageCount = 0;
  std::optional<std::int64_t> faceId;
};

// None when the cluster has no row.
std::optional<CoverState> readCoverState(SqliteConnection& db, std::int64_t clusterId) {
  SqliteStatement statement =
      db.prepare("SELECT image_count, representative_face_id FROM fc_clusters WHERE id = ? LIMIT 1");
  statement.bind(1, clusterId);
  if (!statement.step()) return std::nullopt;
  CoverState state;
  state.imageCount = statement.isNull(0) ? 0 : statement.int64(0);
  if (!statement.isNull(1)) state.faceId = statement.int64(1);
  return state;
}

void ensureCover(SqliteConnection& db, std::int64_t clusterId, std::int64_t now) {
  const std::optional<CoverState> state = readCoverState(db, clusterId);
  if (!state || state->faceId) return;
  const std::optional<std::int64_t> face = fc_sql::scalar(db,
                                                          "SELECT fc_faces.id FROM fc_faces "
                                                          "INNER JOIN fc_images ON fc_images.id = fc_faces.image_id "
                                                          "WHERE fc_faces.cluster_id = ? AND fc_images.is_deleted = 0 LIMIT 1",
                                                          clusterId);
  if (face) writeCover(db, clusterId, face, now);
}

// Whether the face is one of the cluster's on a photo not marked deleted.
bool coverStillShowsCluster(SqliteConnection& db, std::int64_t clusterId, std::int64_t faceId) {
  return fc_sql::scalar(db,
                        "SELECT fc_faces.cluster_id FROM fc_faces "
                        "INNER JOIN fc_images ON fc_images.id = fc_faces.image_id "
                        "WHERE fc_faces.id = ? AND fc_images.is_deleted = 0 LIMIT 1",
                        faceId) == clusterId;
}

void clearCoverIfNeeded(SqliteConnection& db, std::int64_t clusterId, std::int64_t now) {
  const std::optional<CoverState> state = readCoverState(db, clusterId);
  if (!state || !state->faceId) return;
  if (state->imageCount == 0) {
    writeCover(db, clusterId, std::nullopt, now);
    return;
  }
  if (coverStillShowsCluster(db, clusterId, *state->faceId)) return;
  writeCover(db, clusterId, std::nullopt, now);
  ensureCover(db, clusterId, now);
}

}  // namespace

QCoro::Task<> ClusterRepository::deleteClusters(std::vector<std::int64_t> clusterIds) {
  if (clusterIds.empty()) co_return;
  auto task = _database.run([clusterIds = std::move(clusterIds)](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    fc_sql::runForIds(db, "UPDATE fc_faces SET cluster_id = NULL WHERE cluster_id IN", clusterIds);
    fc_sql::runForIds(db, "DELETE FROM fc_clusters WHERE id IN", clusterIds);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<std::int64_t> ClusterRepository::mergeClusters(std::vector<std::int64_t> sourceIds, std::int64_t targetId) {
  // Merging the target into itself would delete it with all its faces' membership.
  std::erase(sourceIds, targetId);
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([sourceIds = std::move(sourceIds), targetId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    if (!sourceIds.empty()) {
      SqliteStatement move =
          db.prepare(fc_sql::withPlaceholders("UPDATE fc_faces SET cluster_id = ? WHERE cluster_id IN", sourceIds.size()));
      move.bind(1, targetId);
      fc_sql::bindIds(move, sourceIds, 2);
      move.run();
    }
    writeImageCount(db, targetId, countClusterImages(db, targetId), now);
    if (!sourceIds.empty()) fc_sql::runForIds(db, "DELETE FROM fc_clusters WHERE id IN", sourceIds);
    transaction.commit();
    return targetId;
  });
  co_return co_await task;
}

QCoro::Task<> ClusterRepository::updateClusterImageCount(std::int64_t clusterId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, now](SqliteConnection& db) {
    writeImageCount(db, clusterId, countClusterImages(db, clusterId), now);
  });
  co_await task;
}

QCoro::Task<> ClusterRepository::ensureRepresentativeFace(std::int64_t clusterId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, now](SqliteConnection& db) { ensureCover(db, clusterId, now); });
  co_await task;
}

QCoro::Task<> ClusterRepository::clearRepresentativeFaceIfNeeded(std::int64_t clusterId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, now](SqliteConnection& db) { clearCoverIfNeeded(db, clusterId, now); });
  co_await task;
}

QCoro::Task<> ClusterRepository::updateClusterRepresentativeFace(std::int64_t clusterId, std::int64_t faceId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, faceId, now](SqliteConnection& db) { writeCover(db, clusterId, faceId, now); });
  co_await task;
}

QCoro::Task<> ClusterRepository::setClusterName(std::int64_t clusterId, std::optional<QString> name) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, name = std::move(name), now](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("UPDATE fc_clusters SET name = ?, updated_at = ? WHERE id = ?");
    fc_sql::bindOptional(statement, 1, name);
    statement.bind(2, now).bind(3, clusterId).run();
  });
  co_await task;
}

QCoro::Task<std::optional<FaceModel>> ClusterRepository::getFaceByImageAndCluster(std::int64_t imageId,
                                                                                  std::int64_t clusterId) {
  auto task = _database.run([imageId, clusterId](SqliteConnection& db) -> std::optional<FaceModel> {
    SqliteStatement statement = db.prepare(
        fcFaceWithImageSelect("INNER JOIN") +
        "WHERE fc_faces.image_id = ? AND fc_faces.cluster_id = ? AND fc_images.is_deleted = 0 LIMIT 1");
    statement.bind(1, imageId).bind(2, clusterId);
    std::vector<FaceModel> faces = fc_sql::readAll<FaceModel>(statement);
    if (faces.empty()) return std::nullopt;
    return std::move(faces.front());
  });
  co_return co_await task;
}

QCoro::Task<> ClusterRepository::updateClusterIsolated(std::int64_t clusterId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.run([clusterId, now](SqliteConnection& db) {
    db.prepare("UPDATE fc_clusters SET is_isolated = 0, updated_at = ? WHERE id = ?").bind(1, now).bind(2, clusterId).run();
  });
  co_await task;
}
