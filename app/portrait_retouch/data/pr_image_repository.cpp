/*
 * Runs SQL on pr_images as jobs given to AppDatabase, reads through run and changes through
 * runWrite, and awaits their results. The jobs own copies of their ids and texts, so they don't
 * depend on the caller's variables. Rows become PrImage values inside the job, while the statement
 * is still open.
 */
#include "portrait_retouch/data/pr_image_repository.h"

#include "data/app_database.h"
#include "data/record_row.h"

namespace {

// "?, ?, ?" for an IN list of `count` values.
std::string inList(std::size_t count) {
  std::string list;
  // A count of zero gives an empty string, so the callers return early on empty id lists.
  for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ", ?";
  return list;
}

// SQLite numbers parameters from 1, so ids[0] goes to parameter 1. The statement needs a
// placeholder for each id, which inList gives when called with the same size.
void bindFromOne(SqliteStatement& statement, const std::vector<std::int64_t>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) statement.bind(static_cast<int>(i + 1), ids[i]);
}

}  // namespace

PrImageRepository::PrImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<PrImage>> PrImageRepository::getProjectImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pr_images WHERE project_id = ? ORDER BY created_at ASC");
    statement.bind(1, projectId);
    std::vector<PrImage> images;
    // One row object serves the whole loop: it reads whichever row the statement stands on, so
    // each image must be built before the next step.
    const StatementRecordRow row(statement);
    while (statement.step()) images.push_back(PrImage::fromMap(row));
    return images;
  });
  co_return co_await task;
}

QCoro::Task<std::map<std::int64_t, std::vector<PrImage>>> PrImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  if (projectIds.empty()) co_return std::map<std::int64_t, std::vector<PrImage>>{};
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    // The query itself has no limit. Sorting by created_at within a project makes the first rows
    // kept the oldest ones; of 12 photos, the last 3 are read and dropped.
    SqliteStatement statement = db.prepare("SELECT * FROM pr_images WHERE project_id IN (" + inList(projectIds.size()) +
                                           ") ORDER BY project_id, created_at ASC");
    bindFromOne(statement, projectIds);
    std::map<std::int64_t, std::vector<PrImage>> samples;
    const StatementRecordRow row(statement);
    while (statement.step()) {
      PrImage image = PrImage::fromMap(row);
      // The first row of a project creates its entry, which is why projects without rows get none.
      // The project id is read here, before the image is moved away below.
      std::vector<PrImage>& sample = samples[image.projectId];
      if (sample.size() < kCoverSampleSize) sample.push_back(std::move(image));
    }
    return samples;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrImageRepository::addImage(std::int64_t projectId, QString path, std::int64_t fileSize) {
  // Taken before the write is handed over, so created_at doesn't include any wait for the
  // database.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([projectId, path = std::move(path), fileSize, now](SqliteConnection& db) {
    db.prepare("INSERT INTO pr_images (project_id, path, file_size, created_at) VALUES (?, ?, ?, ?)")
        .bind(1, projectId)
        .bind(2, path)
        .bind(3, fileSize)
        .bind(4, now)
        .run();
    // Must be read in the same job, right after the insert: SQLite keeps one last id per
    // connection, and a later insert replaces it.
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<> PrImageRepository::updateShootTimeMs(std::int64_t imageId, std::int64_t shootTimeMs) {
  auto task = _database.runWrite([imageId, shootTimeMs](SqliteConnection& db) {
    // An unknown id matches no row, and the caller isn't told.
    db.prepare("UPDATE pr_images SET shoot_time_ms = ? WHERE id = ?").bind(1, shootTimeMs).bind(2, imageId).run();
  });
  co_await task;
}

QCoro::Task<std::int64_t> PrImageRepository::deleteImage(std::int64_t imageId) {
  auto task = _database.runWrite([imageId](SqliteConnection& db) {
    db.prepare("DELETE FROM pr_images WHERE id = ?").bind(1, imageId).run();
    // changes() reports on the connection's latest insert, update or delete, so no other write may
    // come between. An unknown id gives 0.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrImageRepository::deleteImages(std::vector<std::int64_t> imageIds) {
  if (imageIds.empty()) co_return 0;
  auto task = _database.runWrite([imageIds = std::move(imageIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("DELETE FROM pr_images WHERE id IN (" + inList(imageIds.size()) + ")");
    bindFromOne(statement, imageIds);
    statement.run();
    // An id listed twice deletes its row once, so the count can be lower than the length of the
    // list.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}
