#include "face_cluster/data/face_repository.h"

#include <QByteArray>

#include "data/app_database.h"
#include "face_cluster/data/fc_sql.h"

namespace {

// Every column of a face row but its id and person, in the order the copy names them.
constexpr char kCopiedFaceColumns[] =
    "image_id, x, y, width, height, feature, confidence, left_eye_x, left_eye_y, right_eye_x, right_eye_y, "
    "nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y";

std::string copyFacesSql() {
  const std::string columns = kCopiedFaceColumns;
  return "INSERT INTO fc_faces (cluster_id, " + columns + ") SELECT ?, " + columns +
         " FROM fc_faces WHERE image_id = ? AND cluster_id = ? ORDER BY id";
}

}  // namespace

std::string fcFaceWithImageSelect(const char* join) {
  return std::string(
             "SELECT fc_faces.*, fc_images.id AS img_id, fc_images.project_id AS project_id, fc_images.path AS image_path, "
             "fc_images.width AS image_width, fc_images.height AS image_height, fc_images.file_size AS image_file_size, "
             "fc_images.created_at AS image_created_at FROM fc_faces ") +
         join + " fc_images ON fc_images.id = fc_faces.image_id ";
}

FaceRepository::FaceRepository(AppDatabase& database) : _database(database) {}

QCoro::Task<> FaceRepository::runPerImage(const char* sql, std::vector<std::int64_t> imageIds,
                                          std::vector<std::int64_t> before, std::vector<std::int64_t> after) {
  if (imageIds.empty()) co_return;
  auto task = _database.run([sql, imageIds = std::move(imageIds), before = std::move(before),
                             after = std::move(after)](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare(sql);
    const int imageIndex = static_cast<int>(before.size()) + 1;
    fc_sql::bindIds(statement, before);
    fc_sql::bindIds(statement, after, imageIndex + 1);
    for (const std::int64_t imageId : imageIds) {
      statement.reset();
      statement.bind(imageIndex, imageId).run();
    }
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> FaceRepository::batchUpdateFacesClusterIdByImageAndCluster(std::vector<std::int64_t> imageIds,
                                                                         std::int64_t targetClusterId,
                                                                         std::int64_t sourceClusterId) {
  return runPerImage("UPDATE fc_faces SET cluster_id = ? WHERE image_id = ? AND cluster_id = ?", std::move(imageIds),
                     {targetClusterId}, {sourceClusterId});
}

QCoro::Task<> FaceRepository::batchSetUnclassifiedFacesClusterId(std::int64_t clusterId, std::vector<std::int64_t> imageIds) {
  return runPerImage("UPDATE fc_faces SET cluster_id = ? WHERE image_id = ? AND cluster_id IS NULL", std::move(imageIds),
                     {clusterId}, {});
}

QCoro::Task<> FaceRepository::batchClearFacesClusterIdByImageAndCluster(std::int64_t clusterId,
                                                                        std::vector<std::int64_t> imageIds) {
  return runPerImage("UPDATE fc_faces SET cluster_id = NULL WHERE image_id = ? AND cluster_id = ?", std::move(imageIds),
                     {}, {clusterId});
}

QCoro::Task<> FaceRepository::batchCopyFacesByImageAndCluster(std::vector<std::int64_t> imageIds,
                                                              std::int64_t sourceClusterId, std::int64_t targetClusterId) {
  static const std::string sql = copyFacesSql();
  return runPerImage(sql.c_str(), std::move(imageIds), {targetClusterId}, {sourceClusterId});
}

QCoro::Task<std::int64_t> FaceRepository::createPlaceholderFace(std::int64_t clusterId, std::int64_t imageId,
                                                                double imageWidth, double imageHeight) {
  auto task = _database.run([clusterId, imageId, imageWidth, imageHeight](SqliteConnection& db) {
    // Confidence and landmarks stay NULL: the placeholder is left out of the person's mean confidence.
    db.prepare("INSERT INTO fc_faces (image_id, cluster_id, x, y, width, height, feature) VALUES (?, ?, 0.0, 0.0, ?, ?, ?)")
        .bind(1, imageId)
        .bind(2, clusterId)
        .bind(3, imageWidth)
        .bind(4, imageHeight)
        .bindBlob(5, QByteArray(static_cast<qsizetype>(kPlaceholderFeatureBytes), '\0'))
        .run();
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<std::vector<FaceModel>> FaceRepository::getImageFaces(std::int64_t imageId) {
  auto task = _database.run([imageId](SqliteConnection& db) {
    return fc_sql::selectAll<FaceModel>(
        db, fcFaceWithImageSelect("LEFT JOIN") + "WHERE fc_faces.image_id = ? AND fc_images.is_deleted = 0 ORDER BY fc_faces.id",
        imageId);
  });
  co_return co_await task;
}
