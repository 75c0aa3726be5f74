/*
 * Keeps the baked version of each photo and the faces found on it. Both tables are rewritten per
 * photo by deleting the old rows and inserting new ones, through static methods that run on the
 * caller's connection. A baked image has to be stored before its faces, because they carry its id.
 * Baked faces are read joined with their photo's row, so they come out as the same model as
 * ordinary faces.
 */
#include "optimal_group_photo/data/ogp_baked_repositories.h"

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_face_row_insert.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "utils/app_platform_paths.h"

namespace {

// Baked faces with their photo's columns under the names OgpFaceModel::fromMap reads.
constexpr const char* kOgpJoinedBakedFaces =
    "SELECT bf.*, i.id as img_id, i.project_id, i.path as image_path, i.source_path as image_source_path, "
    "i.width as image_width, i.height as image_height, i.file_size as image_file_size, "
    "i.created_at as image_created_at, i.star_rating as image_star_rating "
    "FROM ogp_baked_faces bf JOIN ogp_images i ON bf.image_id = i.id ";

std::vector<OgpFaceModel> ogpBakedFaces(SqliteConnection& db, const char* tail, const std::vector<std::int64_t>& args) {
  SqliteStatement statement = db.prepare(std::string(kOgpJoinedBakedFaces) + tail);
  ogp_sql::bindIdList(statement, args);
  return ogp_sql::records<OgpFaceModel>(statement);
}

// The tail should carry LIMIT 1, as all matching rows are read before the first is taken.
std::optional<OgpFaceModel> ogpFirstBakedFace(SqliteConnection& db, const char* tail, const std::vector<std::int64_t>& args) {
  std::vector<OgpFaceModel> faces = ogpBakedFaces(db, tail, args);
  if (faces.empty()) return std::nullopt;
  return std::move(faces.front());
}

// Looks up a map that may have gaps: with entries for 0 and 2, index 1 gives no value, which marks
// a face without that link.
template <class T>
std::optional<T> ogpAtIndex(const std::map<std::size_t, T>& map, std::size_t index) {
  const auto found = map.find(index);
  return found == map.end() ? std::nullopt : std::optional<T>(found->second);
}

}  // namespace

OgpBakedImageRepository::OgpBakedImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::optional<OgpBakedImageModel> OgpBakedImageRepository::getByImageId(SqliteConnection& db, std::int64_t imageId) {
  SqliteStatement statement = db.prepare("SELECT * FROM ogp_baked_images WHERE image_id = ? LIMIT 1");
  statement.bind(1, imageId);
  std::vector<OgpBakedImageModel> rows = ogp_sql::records<OgpBakedImageModel>(statement);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Deletes before it inserts, so the photo ends with one row. The new row need not have the old id,
// and nothing is returned; a caller that needs the id for the faces can read it with getByImageId
// on the same connection. No transaction is opened here, so the two statements belong in the
// caller's.
void OgpBakedImageRepository::upsert(SqliteConnection& db, std::int64_t imageId, const QString& path,
                                     std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                                     std::optional<std::int64_t> fileSize, std::int64_t nowMs) {
  removeForImage(db, imageId);
  SqliteStatement insert = db.prepare(
      "INSERT INTO ogp_baked_images (image_id, path, width, height, file_size, baked_at) VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, imageId).bind(2, normalizeAppPath(path));
  // Unknown sizes are stored as NULL, which the model reads back as unset.
  ogp_sql::bindOrNull(insert, 3, width);
  ogp_sql::bindOrNull(insert, 4, height);
  ogp_sql::bindOrNull(insert, 5, fileSize);
  insert.bind(6, nowMs).run();
}

void OgpBakedImageRepository::removeForImage(SqliteConnection& db, std::int64_t imageId) {
  db.prepare("DELETE FROM ogp_baked_images WHERE image_id = ?").bind(1, imageId).run();
}

QCoro::Task<std::optional<OgpBakedImageModel>> OgpBakedImageRepository::getByImageId(std::int64_t imageId) {
  auto task = _database.run([imageId](SqliteConnection& db) { return getByImageId(db, imageId); });
  co_return co_await task;
}

// The baked table has no project of its own to filter by here, so the join supplies it and also
// leaves out photos marked as deleted.
QCoro::Task<QSet<std::int64_t>> OgpBakedImageRepository::imageIdsWithBakedInProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT bi.image_id AS iid FROM ogp_baked_images bi JOIN ogp_images i ON bi.image_id = i.id "
        "WHERE i.project_id = ? AND i.is_deleted = 0");
    statement.bind(1, projectId);
    QSet<std::int64_t> images;
    while (statement.step()) images.insert(statement.int64(0));
    return images;
  });
  co_return co_await task;
}

OgpBakedFaceRepository::OgpBakedFaceRepository(AppDatabase& database) : _database(database) {}

// Replaces the photo's baked faces with a new detection. Faces, embeddings, eye results and both
// link maps share one index, the face's position in the detection. The caller provides the
// transaction, as the delete and the inserts are separate statements.
void OgpBakedFaceRepository::replaceForImage(SqliteConnection& db, std::int64_t bakedImageId,
                                             const std::map<std::size_t, std::int64_t>& clusterIdByIndex,
                                             const std::optional<bridge::OgpEyeBatchOutput>& eyeOutput,
                                             std::int64_t imageId, const bridge::ImageFaceResult& detections,
                                             const std::map<std::size_t, std::int64_t>& originalFaceIdByIndex) {
  // Tested before the delete: when the two lists do not match, the stored faces stay as they were.
  // Two empty lists do match, so a detection without faces clears the photo.
  if (detections.faces.size() != detections.embeddings.size()) return;
  removeForImage(db, imageId);
  OgpFaceRowInsert insert = OgpFaceRowInsert::forBakedFaces(db);
  for (std::size_t i = 0; i < detections.faces.size(); ++i) {
    bool closed = false;
    std::optional<double> minOpen;
    if (eyeOutput) {
      // Eye results may be shorter than the face list: with three faces and two flags, the third
      // counts as open. Without any eye output, all faces are stored as open with no probability.
      closed = i < eyeOutput->closed_per_face.size() && eyeOutput->closed_per_face[i];
      minOpen = ogpStoredEyeOpenProbability(eyeOutput->min_open_per_face, i);
    }
    // Set anew for each face before its insert, so a face without an original or a cluster does
    // not take over the links of the one before.
    insert.setBakedLinks(bakedImageId, ogpAtIndex(originalFaceIdByIndex, i), ogpAtIndex(clusterIdByIndex, i));
    insert.insert(imageId, detections.faces[i], detections.embeddings[i], closed, minOpen);
  }
}

void OgpBakedFaceRepository::removeForImage(SqliteConnection& db, std::int64_t imageId) {
  db.prepare("DELETE FROM ogp_baked_faces WHERE image_id = ?").bind(1, imageId).run();
}

QCoro::Task<std::vector<OgpFaceModel>> OgpBakedFaceRepository::getFacesForImage(std::int64_t imageId) {
  // Ordering by id keeps the list in the same order between reads.
  auto task = _database.run(
      [imageId](SqliteConnection& db) { return ogpBakedFaces(db, "WHERE bf.image_id = ? ORDER BY bf.id ASC", {imageId}); });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpFaceModel>> OgpBakedFaceRepository::getById(std::int64_t bakedFaceId) {
  auto task = _database.run(
      [bakedFaceId](SqliteConnection& db) { return ogpFirstBakedFace(db, "WHERE bf.id = ? LIMIT 1", {bakedFaceId}); });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpFaceModel>> OgpBakedFaceRepository::getByOriginalFaceId(std::int64_t imageId,
                                                                                    std::int64_t originalFaceId) {
  auto task = _database.run([imageId, originalFaceId](SqliteConnection& db) {
    // A baked face with no original has NULL in that column, and NULL equals nothing in SQL, so it
    // cannot match here.
    return ogpFirstBakedFace(db, "WHERE bf.image_id = ? AND bf.original_face_id = ? LIMIT 1", {imageId, originalFaceId});
  });
  co_return co_await task;
}

// Changes only the link to the original face; an id that matches no row updates nothing and raises
// no error.
QCoro::Task<> OgpBakedFaceRepository::updateOriginalFaceId(std::int64_t bakedFaceId, std::int64_t originalFaceId) {
  auto task = _database.runWrite([bakedFaceId, originalFaceId](SqliteConnection& db) {
    db.prepare("UPDATE ogp_baked_faces SET original_face_id = ? WHERE id = ?").bind(1, originalFaceId).bind(2, bakedFaceId).run();
  });
  co_await task;
}

QCoro::Task<> OgpBakedFaceRepository::updateFacesEyeStatusBatch(std::vector<OgpEyeStateUpdate> updates) {
  // An empty batch returns before a write job is queued.
  if (updates.empty()) co_return;
  auto task = _database.runWrite([updates = std::move(updates)](SqliteConnection& db) {
    // One transaction covers the batch, so its eye states are stored together or not at all.
    SqliteTransaction transaction(db);
    ogpWriteEyeStates(db, true, updates);
    transaction.commit();
  });
  co_await task;
}
