#include "fc_data_fixture.h"

#include <QDir>

#include "data/face/face_feature.h"
#include "face_cluster/data/fc_sql.h"
#include "utils/app_documents_path.h"

namespace fc_test {

void FcDataFixture::SetUp() {
  ASSERT_TRUE(_dir.isValid());
  registerAppDocumentsRoot(_dir.path());
  const QString dbFolder = _dir.path() + QStringLiteral("/vexilo_ai/db");
  ASSERT_TRUE(QDir().mkpath(dbFolder));
  _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
}

void FcDataFixture::TearDown() {
  _database.reset();
  resetAppDocumentsPathCache();
}

QString FcDataFixture::projectsRoot() const { return _dir.path() + QStringLiteral("/vexilo_ai/projects"); }

std::int64_t FcDataFixture::write(std::function<std::int64_t(SqliteConnection&)> action) {
  return await(_database->runWrite(std::move(action)));
}

void FcDataFixture::exec(const QString& sql) {
  write([sql](SqliteConnection& db) {
    db.execute(sql.toStdString());
    return std::int64_t{0};
  });
}

std::int64_t FcDataFixture::queryInt(const QString& sql) {
  return await(_database->run([sql](SqliteConnection& db) { return db.queryInt64(sql.toStdString()).value_or(-1); }));
}

std::optional<QString> FcDataFixture::queryText(const QString& sql) {
  return await(_database->run([sql](SqliteConnection& db) { return db.queryText(sql.toStdString()); }));
}

std::int64_t FcDataFixture::addProject(const QString& name, const QString& path, std::int64_t createdAt) {
  return write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO fc_projects (name, path, created_at, updated_at) VALUES (?, ?, ?, ?)")
        .bind(1, name)
        .bind(2, path)
        .bind(3, createdAt)
        .bind(4, createdAt)
        .run();
    return db.lastInsertRowId();
  });
}

std::int64_t FcDataFixture::addImage(std::int64_t projectId, const QString& path, std::int64_t createdAt,
                                     std::optional<std::int64_t> isDeleted, std::optional<std::int64_t> width,
                                     std::optional<std::int64_t> height) {
  return write([=](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("INSERT INTO fc_images (project_id, path, width, height, created_at, is_deleted) VALUES (?, ?, ?, ?, ?, ?)");
    statement.bind(1, projectId).bind(2, path);
    fc_sql::bindOptional(statement, 3, width);
    fc_sql::bindOptional(statement, 4, height);
    statement.bind(5, createdAt);
    fc_sql::bindOptional(statement, 6, isDeleted);
    statement.run();
    return db.lastInsertRowId();
  });
}

std::int64_t FcDataFixture::addCluster(std::int64_t projectId, std::int64_t imageCount, bool isolated,
                                       std::optional<std::int64_t> targetPersonId, std::optional<QString> name) {
  return write([=](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_clusters (project_id, name, image_count, is_isolated, target_person_id, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, 1, 1)");
    statement.bind(1, projectId);
    fc_sql::bindOptional(statement, 2, name);
    statement.bind(3, imageCount).bind(4, isolated ? 1 : 0);
    fc_sql::bindOptional(statement, 5, targetPersonId);
    statement.run();
    return db.lastInsertRowId();
  });
}

std::int64_t FcDataFixture::addFace(std::int64_t imageId, std::optional<std::int64_t> clusterId,
                                    std::optional<double> confidence) {
  return write([=](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_faces (image_id, cluster_id, x, y, width, height, confidence, feature) VALUES (?, ?, 1, 2, 30, 40, ?, ?)");
    statement.bind(1, imageId);
    fc_sql::bindOptional(statement, 2, clusterId);
    fc_sql::bindOptional(statement, 3, confidence);
    const std::vector<float> feature{0.5F, -1.0F};
    statement.bindBlob(4, encodeFaceFeature(feature));
    statement.run();
    return db.lastInsertRowId();
  });
}

void FcDataFixture::setRepresentativeFace(std::int64_t clusterId, std::int64_t faceId) {
  write([=](SqliteConnection& db) {
    db.prepare("UPDATE fc_clusters SET representative_face_id = ? WHERE id = ?").bind(1, faceId).bind(2, clusterId).run();
    return std::int64_t{0};
  });
}

std::int64_t FcDataFixture::addScene(std::int64_t projectId, const QString& name, std::int64_t sortOrder) {
  return write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO fc_scene_clusters (project_id, name, sort_order, created_at, updated_at) VALUES (?, ?, ?, 1, 1)")
        .bind(1, projectId)
        .bind(2, name)
        .bind(3, sortOrder)
        .run();
    return db.lastInsertRowId();
  });
}

void FcDataFixture::link(std::int64_t imageId, std::int64_t sceneId) {
  write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO fc_image_scenes (image_id, scene_cluster_id) VALUES (?, ?)").bind(1, imageId).bind(2, sceneId).run();
    return std::int64_t{0};
  });
}

}  // namespace fc_test
