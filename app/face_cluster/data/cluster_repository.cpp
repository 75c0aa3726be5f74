#include "face_cluster/data/cluster_repository.h"

#include <QDebug>

#include <algorithm>
#include <exception>

#include "data/app_database.h"
#include "face_cluster/data/fc_sql.h"
#include "utils/file_util.h"

namespace {

// A face row with its photo's columns under the names FaceModel attaches the photo from.
constexpr char kFaceWithImage[] =
    "SELECT f.*, i.id AS img_id, i.project_id AS project_id, i.path AS image_path, i.width AS image_width, "
    "i.height AS image_height, i.file_size AS image_file_size, i.created_at AS image_created_at "
    "FROM fc_faces f JOIN fc_images i ON i.id = f.image_id ";

std::vector<FaceModel> facesWhere(SqliteConnection& db, const std::string& condition, std::int64_t id) {
  return fc_sql::selectAll<FaceModel>(db, kFaceWithImage + condition, id);
}

std::vector<FaceModel> clusterFaces(SqliteConnection& db, std::int64_t clusterId) {
  return facesWhere(db, "WHERE f.cluster_id = ? AND i.is_deleted = 0 ORDER BY f.id ASC", clusterId);
}

std::optional<FaceModel> representativeFace(SqliteConnection& db, std::int64_t faceId) {
  std::vector<FaceModel> faces = facesWhere(db, "WHERE f.id = ? AND i.is_deleted = 0", faceId);
  if (faces.empty()) return std::nullopt;
  return std::move(faces.front());
}

void logRepresentativeFaceFailure(const std::exception& error) {
  qDebug().noquote() << QStringLiteral("❌ 获取代表性人脸信息失败: ") + QString::fromUtf8(error.what());
}

std::optional<FaceModel> representativeFaceOrNone(SqliteConnection& db, std::int64_t faceId) {
  try {
    return representativeFace(db, faceId);
  } catch (const std::exception& error) {
    logRepresentativeFaceFailure(error);  // a missing cover never fails the list
    return std::nullopt;
  }
}

std::optional<double> meanConfidence(const std::vector<FaceModel>& faces) {
  double sum = 0;
  int count = 0;
  for (const FaceModel& face : faces) {
    if (!face.confidence) continue;
    sum += *face.confidence;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

struct CountedImage {
  ImageModel image;
  std::int64_t faceCount = 0;
};

bool showsPersonEarlier(const CountedImage& a, const CountedImage& b) {
  if (a.faceCount != b.faceCount) return a.faceCount < b.faceCount;
  const int byName = FileUtil::compareFileNames(fileName(a.image.path), fileName(b.image.path));
  if (byName != 0) return byName < 0;
  return a.image.id < b.image.id;
}

}  // namespace

ClusterRepository::ClusterRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<ClusterModel>> ClusterRepository::getProjectClusters(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    std::vector<ClusterModel> clusters =
        fc_sql::selectAll<ClusterModel>(db, "SELECT * FROM fc_clusters WHERE project_id = ? ORDER BY image_count DESC", projectId);
    for (ClusterModel& cluster : clusters) {
      if (cluster.representativeFaceId) cluster.representativeFace = representativeFaceOrNone(db, *cluster.representativeFaceId);
      cluster.averageConfidence = meanConfidence(clusterFaces(db, cluster.id));
    }
    return clusters;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<FaceModel>> ClusterRepository::getClusterFaces(std::int64_t clusterId) {
  auto task = _database.run([clusterId](SqliteConnection& db) { return clusterFaces(db, clusterId); });
  co_return co_await task;
}

QCoro::Task<std::optional<FaceModel>> ClusterRepository::getRepresentativeFace(std::int64_t faceId) {
  try {
    auto task = _database.run([faceId](SqliteConnection& db) { return representativeFace(db, faceId); });
    co_return co_await task;
  } catch (const std::exception& error) {
    logRepresentativeFaceFailure(error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::vector<FaceModel>> ClusterRepository::getProjectClustersRepresentativeFaces(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        std::string(kFaceWithImage) +
        "JOIN fc_clusters c ON c.representative_face_id = f.id "
        "WHERE c.project_id = ? AND c.is_isolated = 0 AND i.is_deleted = 0 ORDER BY c.image_count DESC LIMIT ?");
    statement.bind(1, projectId).bind(2, kCoverFaceLimit);
    return fc_sql::readAll<FaceModel>(statement);
  });
  co_return co_await task;
}

QCoro::Task<std::vector<ImageModel>> ClusterRepository::getClusterImages(std::int64_t clusterId) {
  auto task = _database.run([clusterId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT i.*, (SELECT COUNT(*) FROM fc_faces a WHERE a.image_id = i.id) AS face_count FROM fc_images i "
        "WHERE i.is_deleted = 0 AND i.id IN (SELECT image_id FROM fc_faces WHERE cluster_id = ?)");
    statement.bind(1, clusterId);
    const StatementRecordRow row(statement);
    const RecordRowReader reader(row, QStringLiteral("cluster photo"));
    std::vector<CountedImage> counted;
    while (statement.step()) counted.push_back({ImageModel::fromMap(row), reader.requiredInt(QStringLiteral("face_count"))});
    std::sort(counted.begin(), counted.end(), showsPersonEarlier);
    std::vector<ImageModel> images;
    images.reserve(counted.size());
    for (CountedImage& entry : counted) images.push_back(std::move(entry.image));
    return images;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> ClusterRepository::getUnclassifiedImageCount(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return fc_sql::scalar(db,
                          "SELECT COUNT(DISTINCT i.id) FROM fc_images i WHERE i.project_id = ? AND i.is_deleted = 0 AND "
                          "NOT EXISTS (SELECT 1 FROM fc_faces f WHERE f.image_id = i.id AND f.cluster_id IS NOT NULL)",
                          projectId)
        .value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::vector<ImageModel>> ClusterRepository::getUnclassifiedImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return fc_sql::selectAll<ImageModel>(db,
                       "SELECT i.* FROM fc_images i WHERE i.project_id = ? AND i.is_deleted = 0 AND NOT EXISTS "
                       "(SELECT 1 FROM fc_faces f WHERE f.image_id = i.id AND f.cluster_id IS NOT NULL) ORDER BY i.id ASC",
                       projectId);
  });
  co_return co_await task;
}

QCoro::Task<ClusterModel> ClusterRepository::createCluster(std::int64_t projectId, std::optional<QString> name) {
  ClusterModel cluster;
  cluster.projectId = projectId;
  cluster.name = std::move(name);
  cluster.createdAt = cluster.updatedAt = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([cluster](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_clusters (project_id, name, image_count, is_isolated, created_at, updated_at) "
        "VALUES (?, ?, 0, 0, ?, ?)");
    statement.bind(1, cluster.projectId);
    fc_sql::bindOptional(statement, 2, cluster.name);
    statement.bind(3, cluster.createdAt).bind(4, cluster.updatedAt).run();
    return db.lastInsertRowId();
  });
  cluster.id = co_await task;
  co_return cluster;
}

QCoro::Task<std::int64_t> ClusterRepository::updateClusterName(std::int64_t clusterId, QString name) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([clusterId, name = std::move(name), now](SqliteConnection& db) {
    db.prepare("UPDATE fc_clusters SET name = ?, updated_at = ? WHERE id = ?").bind(1, name).bind(2, now).bind(3, clusterId).run();
    return fc_sql::changes(db);
  });
  co_return co_await task;
}

QCoro::Task<> ClusterRepository::updateClusterNameWithNamedCoverPath(std::int64_t clusterId, QString name,
                                                                     std::optional<QString> coverPath) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite(
      [clusterId, name = std::move(name), coverPath = std::move(coverPath), now](SqliteConnection& db) {
        SqliteStatement statement =
            db.prepare("UPDATE fc_clusters SET name = ?, named_cover_image_path = ?, updated_at = ? WHERE id = ?");
        statement.bind(1, name);
        fc_sql::bindOptional(statement, 2, coverPath);
        statement.bind(3, now).bind(4, clusterId).run();
      });
  co_await task;
}

QCoro::Task<> ClusterRepository::clearNamedCoverImagePathByProject(std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    db.prepare("UPDATE fc_clusters SET named_cover_image_path = NULL, updated_at = ? WHERE project_id = ?")
        .bind(1, now)
        .bind(2, projectId)
        .run();
  });
  co_await task;
}
