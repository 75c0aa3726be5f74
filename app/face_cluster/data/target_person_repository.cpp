#include "face_cluster/data/target_person_repository.h"

#include <optional>

#include "data/app_database.h"
#include "data/face/face_feature.h"
#include "data/face/face_landmarks.h"
#include "face_cluster/data/fc_sql.h"

namespace {

// Every person of the project joined with its reference face and photo, with the given match state columns.
std::string personsQuery(const std::string& matchColumns, const std::string& filter, const std::string& order) {
  return "SELECT p.id, p.project_id, p.name, p.created_at, p.updated_at, "
         "f.id AS face_id, f.feature, f.x, f.y, f.width, f.height, f.confidence, "
         "f.left_eye_x, f.left_eye_y, f.right_eye_x, f.right_eye_y, f.nose_x, f.nose_y, "
         "f.left_mouth_x, f.left_mouth_y, f.right_mouth_x, f.right_mouth_y, f.created_at AS face_created_at, "
         "i.id AS image_id, i.path AS image_path, i.width AS image_width, i.height AS image_height, "
         "i.file_size AS image_file_size, i.created_at AS image_created_at, " +
      matchColumns +
      " FROM fc_target_persons p "
      "JOIN fc_target_person_faces f ON f.target_person_id = p.id "
      "JOIN fc_target_person_images i ON i.id = f.target_person_image_id "
      "WHERE p.project_id = ?" +
      filter + " ORDER BY " + order;
}

const std::string kMatchState =
    "(SELECT COALESCE(SUM(c.image_count), 0) FROM fc_clusters c WHERE c.target_person_id = p.id) AS matched_image_count, "
    "(SELECT c.id FROM fc_clusters c WHERE c.target_person_id = p.id LIMIT 1) AS cluster_id, "
    "(SELECT c.name FROM fc_clusters c WHERE c.target_person_id = p.id LIMIT 1) AS cluster_name";
const std::string kNoMatch = "0 AS matched_image_count, NULL AS cluster_id, NULL AS cluster_name";
const std::string kHasCluster = " AND EXISTS (SELECT 1 FROM fc_clusters c WHERE c.target_person_id = p.id)";
const std::string kHasNoCluster = " AND NOT EXISTS (SELECT 1 FROM fc_clusters c WHERE c.target_person_id = p.id)";
const std::string kByCreation = "p.created_at";
const std::string kByMatchedImages = "matched_image_count DESC, p.created_at";

// One engine face of a grouping result, found by its number across all image results.
struct NumberedFace {
  const bridge::FaceDetection* detection = nullptr;
  const std::vector<float>* embedding = nullptr;
  std::int64_t imageId = 0;
};

std::optional<NumberedFace> faceByNumber(const std::vector<bridge::ImageFaceResult>& results,
                                         const QHash<QString, std::int64_t>& imageIdsByPath, std::uint64_t number) {
  for (const bridge::ImageFaceResult& result : results) {
    if (number >= result.faces.size()) {
      number -= result.faces.size();
      continue;
    }
    const auto imageId = imageIdsByPath.constFind(QString::fromStdString(result.image_path));
    if (number >= result.embeddings.size() || imageId == imageIdsByPath.constEnd()) return std::nullopt;
    return NumberedFace{&result.faces[number], &result.embeddings[number], *imageId};
  }
  return std::nullopt;
}

void insertReferenceFace(SqliteConnection& db, std::int64_t personId, const NumberedFace& face, std::int64_t now) {
  SqliteStatement statement = db.prepare(
      "INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, height, "
      "confidence, left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, "
      "right_mouth_x, right_mouth_y, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const bridge::FaceBox& box = face.detection->box;
  statement.bind(1, personId).bind(2, face.imageId);
  statement.bindBlob(3, encodeFaceFeature(*face.embedding));
  statement.bind(4, double{box.x}).bind(5, double{box.y}).bind(6, double{box.width}).bind(7, double{box.height});
  statement.bind(8, double{face.detection->score});
  const FaceLandmarks landmarks =
      face.detection->landmarks ? FaceLandmarks::fromEngine(*face.detection->landmarks) : FaceLandmarks{};
  landmarks.bindTo(statement, 9);
  statement.bind(19, now).run();
}

}  // namespace

TargetPersonRepository::TargetPersonRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::int64_t> TargetPersonRepository::getProjectTargetPersonCount(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return fc_sql::scalar(db, "SELECT COUNT(*) FROM fc_target_persons WHERE project_id = ?", projectId).value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::vector<TargetPersonModel>> TargetPersonRepository::queryPersons(std::string sql, std::int64_t projectId) {
  auto task = _database.run([sql = std::move(sql), projectId](SqliteConnection& db) {
    return fc_sql::selectAll<TargetPersonModel>(db, sql, projectId);
  });
  co_return co_await task;
}

QCoro::Task<std::vector<TargetPersonModel>> TargetPersonRepository::getProjectTargetPersons(std::int64_t projectId,
                                                                                            bool sortByImageCount) {
  return queryPersons(personsQuery(kMatchState, "", sortByImageCount ? kByMatchedImages : kByCreation), projectId);
}

QCoro::Task<std::vector<TargetPersonModel>> TargetPersonRepository::getMatchedTargetPersons(std::int64_t projectId) {
  return queryPersons(personsQuery(kMatchState, kHasCluster, kByMatchedImages), projectId);
}

QCoro::Task<std::vector<TargetPersonModel>> TargetPersonRepository::getUnmatchedTargetPersons(std::int64_t projectId) {
  return queryPersons(personsQuery(kNoMatch, kHasNoCluster, kByMatchedImages), projectId);
}

QCoro::Task<QHash<QString, std::int64_t>> TargetPersonRepository::batchInsertTargetPersonImages(
    std::vector<TargetPersonImageInsertData> images, std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([images = std::move(images), projectId, now](SqliteConnection& db) {
    QHash<QString, std::int64_t> idsByPath;
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_target_person_images (project_id, path, width, height, file_size, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    for (const TargetPersonImageInsertData& image : images) {
      statement.reset();
      statement.bind(1, projectId).bind(2, image.path).bind(3, image.width).bind(4, image.height).bind(5, image.fileSize);
      statement.bind(6, now).run();
      idsByPath.insert(image.path, db.lastInsertRowId());
    }
    transaction.commit();
    return idsByPath;
  });
  co_return co_await task;
}

QCoro::Task<> TargetPersonRepository::saveTargetPersonClusterResult(std::vector<bridge::FaceCluster> clusters,
                                                                    std::vector<bridge::ImageFaceResult> imageResults,
                                                                    QHash<QString, std::int64_t> imageIdsByPath,
                                                                    std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([clusters = std::move(clusters), imageResults = std::move(imageResults),
               imageIdsByPath = std::move(imageIdsByPath), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement person =
        db.prepare("INSERT INTO fc_target_persons (project_id, name, created_at, updated_at) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      person.reset();
      person.bind(1, projectId).bind(2, QStringLiteral("目标人物%1").arg(i + 1)).bind(3, now).bind(4, now).run();
      const std::int64_t personId = db.lastInsertRowId();
      const std::optional<NumberedFace> face =
          faceByNumber(imageResults, imageIdsByPath, clusters[i].representative_face_index);
      if (face) insertReferenceFace(db, personId, *face, now);
    }
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> TargetPersonRepository::deleteAllTargetPersons(std::int64_t projectId) {
  auto task = _database.runWrite([projectId](SqliteConnection& db) {
    db.prepare("DELETE FROM fc_target_persons WHERE project_id = ?").bind(1, projectId).run();
    db.prepare("DELETE FROM fc_target_person_images WHERE project_id = ?").bind(1, projectId).run();
  });
  co_await task;
}
