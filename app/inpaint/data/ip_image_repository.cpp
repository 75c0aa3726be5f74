/*
 * Stores and reads photo rows through callbacks run on an AppDatabase connection: inserts and
 * deletes go through runWrite, queries through run. Each method moves or copies what its callback
 * needs into the lambda, awaits the resulting task and returns the callback's value. The
 * AppDatabase is held by reference and has to outlive the repository.
 */
#include "inpaint/data/ip_image_repository.h"

#include "data/app_database.h"
#include "data/record_queries.h"

IpImageRepository::IpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::int64_t> IpImageRepository::addImage(std::int64_t projectId, QString path,
                                                      std::optional<std::int64_t> fileSize) {
  // Read before the write callback is set up, so time spent until that callback runs does not
  // shift created_at, the column getProjectImages sorts by.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([projectId, path = std::move(path), fileSize, now](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("INSERT INTO ip_images (project_id, path, file_size, created_at) VALUES (?, ?, ?, ?)");
    statement.bind(1, projectId).bind(2, path);
    // With no size, parameter 3 stays unbound, and SQLite stores an unbound parameter as NULL.
    if (fileSize) statement.bind(3, *fileSize);
    statement.bind(4, now).run();
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<std::vector<IpImage>> IpImageRepository::getProjectImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    return record_queries::selectAll<IpImage>(db, "SELECT * FROM ip_images WHERE project_id = ? ORDER BY created_at ASC",
                                              projectId);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> IpImageRepository::deleteImage(std::int64_t imageId) {
  auto task = _database.runWrite([imageId](SqliteConnection& db) {
    db.prepare("DELETE FROM ip_images WHERE id = ?").bind(1, imageId).run();
    // changes() reports on the latest finished write of the same connection, so it has to directly
    // follow the DELETE in this callback. An unknown id gives 0.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::map<std::int64_t, std::vector<IpImage>>> IpImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  if (projectIds.empty()) co_return std::map<std::int64_t, std::vector<IpImage>>{};
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    return record_queries::firstOfEachProject<IpImage>(db, "ip_images", projectIds, kCoverSampleSize);
  });
  co_return co_await task;
}
