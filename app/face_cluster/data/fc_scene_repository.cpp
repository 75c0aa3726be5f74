#include "face_cluster/data/fc_scene_repository.h"

#include <algorithm>

#include "data/app_database.h"
#include "face_cluster/data/fc_scene_names.h"
#include "face_cluster/data/fc_sql.h"

namespace {

constexpr char kDisplayOrder[] = " ORDER BY sort_order ASC, id ASC";

void linkImages(SqliteConnection& db, const std::vector<std::int64_t>& imageIds, std::int64_t sceneClusterId) {
  SqliteStatement statement = db.prepare("INSERT OR IGNORE INTO fc_image_scenes (image_id, scene_cluster_id) VALUES (?, ?)");
  for (const std::int64_t imageId : imageIds) {
    statement.reset();
    statement.bind(1, imageId).bind(2, sceneClusterId).run();
  }
}

void touchScenes(SqliteConnection& db, const std::vector<std::int64_t>& sceneClusterIds, std::int64_t now) {
  SqliteStatement statement =
      db.prepare(fc_sql::withPlaceholders("UPDATE fc_scene_clusters SET updated_at = ? WHERE id IN", sceneClusterIds.size()));
  statement.bind(1, now);
  fc_sql::bindIds(statement, sceneClusterIds, 2);
  statement.run();
}

std::vector<std::int64_t> linkedImages(SqliteConnection& db, std::int64_t sceneClusterId) {
  SqliteStatement statement = db.prepare("SELECT image_id FROM fc_image_scenes WHERE scene_cluster_id = ?");
  statement.bind(1, sceneClusterId);
  std::vector<std::int64_t> imageIds;
  while (statement.step()) imageIds.push_back(statement.int64(0));
  return imageIds;
}

void mergeInto(SqliteConnection& db, std::int64_t sourceId, std::int64_t targetId) {
  SqliteStatement unlink = db.prepare("DELETE FROM fc_image_scenes WHERE image_id = ? AND scene_cluster_id = ?");
  for (const std::int64_t imageId : linkedImages(db, sourceId)) {
    linkImages(db, {imageId}, targetId);
    unlink.reset();
    unlink.bind(1, imageId).bind(2, sourceId).run();
  }
  db.prepare("DELETE FROM fc_scene_clusters WHERE id = ?").bind(1, sourceId).run();
}

}  // namespace

FcSceneRepository::FcSceneRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<FcSceneCluster>> FcSceneRepository::listSceneClusters(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return fc_sql::selectAll<FcSceneCluster>(db, std::string("SELECT * FROM fc_scene_clusters WHERE project_id = ?") + kDisplayOrder,
                                             projectId);
  });
  co_return co_await task;
}

QCoro::Task<std::map<std::int64_t, std::set<std::int64_t>>> FcSceneRepository::mapSceneClusterIdToImageIds(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "SELECT l.scene_cluster_id, l.image_id FROM fc_image_scenes l "
        "JOIN fc_scene_clusters c ON c.id = l.scene_cluster_id WHERE c.project_id = ?");
    statement.bind(1, projectId);
    std::map<std::int64_t, std::set<std::int64_t>> imagesByScene;
    while (statement.step()) imagesByScene[statement.int64(0)].insert(statement.int64(1));
    return imagesByScene;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<FcSceneClusterRow>> FcSceneRepository::listSceneClusterRows(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        std::string("SELECT c.*, (SELECT COUNT(*) FROM fc_image_scenes l WHERE l.scene_cluster_id = c.id) AS image_count, "
                    "(SELECT i.path FROM fc_image_scenes l JOIN fc_images i ON i.id = l.image_id "
                    "WHERE l.scene_cluster_id = c.id AND (i.is_deleted = 0 OR i.is_deleted IS NULL) ORDER BY i.id ASC LIMIT 1) "
                    "AS cover_path FROM fc_scene_clusters c WHERE c.project_id = ?") +
        kDisplayOrder);
    statement.bind(1, projectId);
    const StatementRecordRow row(statement);
    const RecordRowReader reader(row, QStringLiteral("FcSceneClusterRow"));
    std::vector<FcSceneClusterRow> rows;
    while (statement.step()) {
      rows.push_back({FcSceneCluster::fromMap(row), reader.intOrZero(QStringLiteral("image_count")),
                      reader.optionalText(QStringLiteral("cover_path"))});
    }
    return rows;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<ImageModel>> FcSceneRepository::listSceneClusterImages(std::int64_t sceneClusterId) {
  auto task = _database.run([sceneClusterId](SqliteConnection& db) {
    return fc_sql::selectAll<ImageModel>(db,
                                         "SELECT i.* FROM fc_images i JOIN fc_image_scenes l ON l.image_id = i.id "
                                         "WHERE l.scene_cluster_id = ? AND (i.is_deleted = 0 OR i.is_deleted IS NULL) "
                                         "ORDER BY i.id ASC",
                                         sceneClusterId);
  });
  co_return co_await task;
}

QCoro::Task<> FcSceneRepository::updateSceneClusterName(std::int64_t sceneClusterId, QString name) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([sceneClusterId, name = std::move(name), now](SqliteConnection& db) {
    db.prepare("UPDATE fc_scene_clusters SET name = ?, updated_at = ? WHERE id = ?")
        .bind(1, name)
        .bind(2, now)
        .bind(3, sceneClusterId)
        .run();
  });
  co_await task;
}

QCoro::Task<std::int64_t> FcSceneRepository::insertEmptySceneCluster(std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    const std::int64_t lastOrder =
        fc_sql::scalar(db, "SELECT MAX(sort_order) FROM fc_scene_clusters WHERE project_id = ?", projectId).value_or(-1);
    const std::int64_t count = fc_sql::scalar(db, "SELECT COUNT(*) FROM fc_scene_clusters WHERE project_id = ?", projectId).value_or(0);
    db.prepare("INSERT INTO fc_scene_clusters (project_id, name, sort_order, created_at, updated_at) VALUES (?, ?, ?, ?, ?)")
        .bind(1, projectId)
        .bind(2, fcSceneDefaultName(count + 1))
        .bind(3, lastOrder + 1)
        .bind(4, now)
        .bind(5, now)
        .run();
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<> FcSceneRepository::mergeSceneClusters(Ids sourceIds, std::int64_t targetId) {
  std::erase(sourceIds, targetId);
  const Ids sources = fc_sql::withoutRepeats(sourceIds);
  if (sources.empty()) co_return;
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([sources, targetId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    for (const std::int64_t sourceId : sources) mergeInto(db, sourceId, targetId);
    touchScenes(db, {targetId}, now);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> FcSceneRepository::copyImagesToSceneClusters(Ids imageIds, Ids sceneClusterIds) {
  if (imageIds.empty() || sceneClusterIds.empty()) co_return;
  const Ids targets = fc_sql::withoutRepeats(sceneClusterIds);
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([imageIds = std::move(imageIds), targets, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    for (const std::int64_t sceneClusterId : targets) {
      linkImages(db, imageIds, sceneClusterId);
      touchScenes(db, {sceneClusterId}, now);
    }
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> FcSceneRepository::moveImagesFromSceneToScene(Ids imageIds, std::int64_t sourceId, std::int64_t targetId) {
  if (imageIds.empty() || sourceId == targetId) co_return;
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([imageIds = std::move(imageIds), sourceId, targetId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement unlink = db.prepare(fc_sql::withPlaceholders(
        "DELETE FROM fc_image_scenes WHERE scene_cluster_id = ? AND image_id IN", imageIds.size()));
    unlink.bind(1, sourceId);
    fc_sql::bindIds(unlink, imageIds, 2);
    unlink.run();
    linkImages(db, imageIds, targetId);
    touchScenes(db, {sourceId, targetId}, now);
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> FcSceneRepository::deleteForIds(const char* head, Ids ids) {
  if (ids.empty()) co_return;
  auto task =
      _database.runWrite([head, ids = std::move(ids)](SqliteConnection& db) { fc_sql::runForIds(db, head, ids); });
  co_await task;
}

QCoro::Task<> FcSceneRepository::deleteImageSceneLinks(Ids imageIds) {
  return deleteForIds("DELETE FROM fc_image_scenes WHERE image_id IN", std::move(imageIds));
}

QCoro::Task<> FcSceneRepository::deleteSceneClusters(Ids sceneClusterIds) {
  return deleteForIds("DELETE FROM fc_scene_clusters WHERE id IN", std::move(sceneClusterIds));
}
