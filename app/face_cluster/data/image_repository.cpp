#include "face_cluster/data/image_repository.h"

#include "data/app_database.h"
#include "face_cluster/data/fc_sql.h"

ImageRepository::ImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<ImageModel>> ImageRepository::queryImages(const char* sql, std::int64_t projectId) {
  auto task = _database.run(
      [sql, projectId](SqliteConnection& db) { return fc_sql::selectAll<ImageModel>(db, sql, projectId); });
  co_return co_await task;
}

QCoro::Task<std::vector<ImageModel>> ImageRepository::getProjectImages(std::int64_t projectId) {
  return queryImages("SELECT * FROM fc_images WHERE project_id = ? AND is_deleted = 0 ORDER BY created_at DESC", projectId);
}

QCoro::Task<std::vector<ImageModel>> ImageRepository::getImagesWithoutDimensions(std::int64_t projectId) {
  return queryImages(
      "SELECT * FROM fc_images WHERE project_id = ? AND is_deleted = 0 AND (width IS NULL OR height IS NULL)", projectId);
}

QCoro::Task<std::map<std::int64_t, std::vector<ImageModel>>> ImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  std::map<std::int64_t, std::vector<ImageModel>> byProject;
  if (projectIds.empty()) co_return byProject;
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(fc_sql::withPlaceholders(
        "SELECT * FROM fc_images WHERE project_id IN", projectIds.size(),
        " AND is_deleted = 0 ORDER BY project_id, created_at DESC"));
    fc_sql::bindIds(statement, projectIds);
    return fc_sql::readAll<ImageModel>(statement);
  });
  std::vector<ImageModel> images = co_await task;
  for (ImageModel& image : images) {
    std::vector<ImageModel>& previews = byProject[image.projectId];
    if (previews.size() < kPreviewLimit) previews.push_back(std::move(image));
  }
  co_return byProject;
}

QCoro::Task<> ImageRepository::updateImageDimensions(std::int64_t imageId, std::int64_t width, std::int64_t height) {
  auto task = _database.runWrite([imageId, width, height](SqliteConnection& db) {
    db.prepare("UPDATE fc_images SET width = ?, height = ? WHERE id = ?").bind(1, width).bind(2, height).bind(3, imageId).run();
  });
  co_await task;
}

QCoro::Task<> ImageRepository::batchInsertImages(std::vector<FcImageInsertEntry> entries, std::int64_t projectId) {
  if (entries.empty()) co_return;
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([entries = std::move(entries), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_images (project_id, path, width, height, file_size, created_at, is_deleted) "
        "VALUES (?, ?, ?, ?, ?, ?, 0)");
    for (const FcImageInsertEntry& entry : entries) {
      statement.reset();
      statement.bind(1, projectId).bind(2, entry.path);
      fc_sql::bindOptional(statement, 3, entry.width);
      fc_sql::bindOptional(statement, 4, entry.height);
      fc_sql::bindOptional(statement, 5, entry.fileSize);
      statement.bind(6, now).run();
    }
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<std::int64_t> ImageRepository::deleteImages(std::vector<std::int64_t> imageIds) {
  if (imageIds.empty()) co_return 0;
  auto task = _database.runWrite([imageIds = std::move(imageIds)](SqliteConnection& db) {
    fc_sql::runForIds(db, "UPDATE fc_images SET is_deleted = 1 WHERE id IN", imageIds);
    return fc_sql::changes(db);
  });
  co_return co_await task;
}
