// Reading faces and clusters.
#include "optimal_group_photo/data/ogp_cluster_repository.h"

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_face_similarity.h"
#include "optimal_group_photo/data/ogp_sql.h"

namespace {

// The tail is appended to the joined SELECT as SQL text and brings its own JOIN, WHERE, ORDER BY
// or LIMIT. The args fill its question marks in the order they stand in the text, so the two must
// be changed together.
std::vector<OgpFaceModel> ogpJoinedFaces(SqliteConnection& db, const std::string& tail, const std::vector<std::int64_t>& args) {
  SqliteStatement statement = db.prepare(ogp_sql::kJoinedFaces + tail);
  ogp_sql::bindIdList(statement, args);
  return ogp_sql::records<OgpFaceModel>(statement);
}

}  // namespace

OgpClusterRepository::OgpClusterRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::vector<OgpFaceModel> OgpClusterRepository::getFacesForImage(SqliteConnection& db, std::int64_t imageId) {
  // Only ogp_faces is read, without a look at is_deleted, so the faces of a photo marked as
  // deleted come back too.
  SqliteStatement statement = db.prepare("SELECT * FROM ogp_faces WHERE image_id = ? ORDER BY id ASC");
  statement.bind(1, imageId);
  return ogp_sql::records<OgpFaceModel>(statement);
}

std::vector<OgpFaceModel> OgpClusterRepository::getFacesForProject(SqliteConnection& db, std::int64_t projectId) {
  return ogpJoinedFaces(db, ogp_sql::kProjectFacesFilter, {projectId});
}

std::map<std::int64_t, std::vector<std::int64_t>> OgpClusterRepository::userPhotoFaceIdsSortedByImageId(
    SqliteConnection& db, std::int64_t projectId) {
  // The inner join gives a photo without faces no row and so no key in the map. The map sorts the
  // photo ids itself, but the face ids keep the order of the rows, so f.id has to stay in the
  // ORDER BY: rows (5, 2) and (8, 2) become 2 -> [5, 8].
  SqliteStatement statement = db.prepare(
      "SELECT f.id, f.image_id FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id "
      "WHERE i.project_id = ? AND i.is_deleted = 0 ORDER BY f.image_id ASC, f.id ASC");
  statement.bind(1, projectId);
  std::map<std::int64_t, std::vector<std::int64_t>> faceIds;
  while (statement.step()) faceIds[statement.int64(1)].push_back(statement.int64(0));
  return faceIds;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpClusterRepository::getFacesForImage(std::int64_t imageId) {
  // Two arguments select the static overload, so the lambda needs no captured this.
  auto task = _database.run([imageId](SqliteConnection& db) { return getFacesForImage(db, imageId); });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpClusterRepository::getFacesForProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return getFacesForProject(db, projectId); });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpFaceModel>> OgpClusterRepository::getRepresentativeFace(std::int64_t faceId) {
  // The return type is spelled out because the two returns, nullopt and a face, would otherwise
  // deduce different types.
  auto task = _database.run([faceId](SqliteConnection& db) -> std::optional<OgpFaceModel> {
    std::vector<OgpFaceModel> faces = ogpJoinedFaces(db, "WHERE ogp_faces.id = ?", {faceId});
    if (faces.empty()) return std::nullopt;
    return std::move(faces.front());
  });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpClusterRepository::getProjectClustersRepresentativeFaces(std::int64_t projectId) {
  // Among persons on as many photos, those seen on several near-identical shots only, and then the faces the
  // detector was least sure of, come last: what a large photo's detection mistakes for a face (hair, a
  // torso, a dark corner) is a one-photo group with a weak score, and would otherwise take a card's cells
  // in whatever order the table holds it.
  auto task = _database.run([projectId](SqliteConnection& db) {
    // A cluster whose representative_face_id is NULL joins no face and so takes none of the
    // places. NULL in is_isolated counts as not isolated, and a NULL confidence as 0, which sorts
    // last. The cluster id settles the remaining ties, so that the LIMIT cuts at the same place on
    // every read of the same data.
    return ogpJoinedFaces(db,
                          "JOIN ogp_clusters ON ogp_clusters.representative_face_id = ogp_faces.id "
                          "WHERE ogp_clusters.project_id = ? AND ogp_images.is_deleted = 0 "
                          "ORDER BY ogp_clusters.image_count DESC, IFNULL(ogp_clusters.is_isolated, 0) ASC, "
                          "IFNULL(ogp_faces.confidence, 0) DESC, ogp_clusters.id ASC LIMIT " +
                              std::to_string(kRepresentativeFaces),
                          {projectId});
  });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpClusterRepository::getReplacementCandidates(std::int64_t clusterId,
                                                                                      std::int64_t excludedImageId,
                                                                                      std::int64_t projectId) {
  auto task = _database.run([clusterId, excludedImageId, projectId](SqliteConnection& db) {
    // The values follow the question marks, project, cluster, then photo, and not the parameter
    // order of the method; all three are 64-bit integers, so the compiler would not notice a swap.
    // A face without cluster never matches, since NULL equals nothing in SQL.
    return ogpJoinedFaces(db,
                          "WHERE ogp_images.project_id = ? AND ogp_images.is_deleted = 0 AND ogp_faces.cluster_id = ? "
                          "AND ogp_faces.image_id != ? ORDER BY ogp_faces.id ASC",
                          {projectId, clusterId, excludedImageId});
  });
  co_return co_await task;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpClusterRepository::getSimilarFaceReplacementCandidates(
    std::int64_t excludedImageId, std::int64_t projectId, OgpFaceModel face) {
  // The whole project is loaded, the excluded photo included, and the comparison then runs in
  // memory after the database task has ended. That is why the excluded photo's id is handed on to
  // ogpMostSimilarFaces. The face is taken by value, so it stays alive while the coroutine is
  // suspended here.
  auto loading = getFacesForProject(projectId);
  const std::vector<OgpFaceModel> faces = co_await loading;
  co_return ogpMostSimilarFaces(faces, face, excludedImageId);
}

double OgpClusterRepository::faceFeatureDotProduct(const QByteArray& a, const QByteArray& b) {
  return ogpFeatureDotProduct(a, b);
}

QCoro::Task<std::map<std::int64_t, std::vector<std::int64_t>>> OgpClusterRepository::userPhotoFaceIdsSortedByImageId(
    std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return userPhotoFaceIdsSortedByImageId(db, projectId); });
  co_return co_await task;
}

QCoro::Task<std::optional<QString>> OgpClusterRepository::clusterNameForFaceId(std::int64_t faceId) {
  auto task = _database.run([faceId](SqliteConnection& db) -> std::optional<QString> {
    SqliteStatement statement = db.prepare(
        "SELECT c.name FROM ogp_faces f JOIN ogp_clusters c ON f.cluster_id = c.id WHERE f.id = ? LIMIT 1");
    statement.bind(1, faceId);
    // An unknown face and a face without cluster both give no row through the inner join, while an
    // unnamed cluster gives a NULL; the caller can't tell these cases apart.
    if (!statement.step() || statement.isNull(0)) return std::nullopt;
    // "  Anna " becomes "Anna", and a name of spaces only becomes empty and counts as none.
    const QString name = statement.text(0).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
  });
  co_return co_await task;
}
