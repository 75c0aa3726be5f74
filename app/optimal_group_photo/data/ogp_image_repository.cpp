/*
 * Reads and changes the photo rows of projects. The coroutine methods hand a lambda to the
 * database, reads through run and changes through runWrite, and await its result. The overloads
 * that take a connection do the SQL itself, so they can also be used inside work that already
 * holds one. Deleting only sets a flag, and the reads here leave flagged rows out.
 */
#include "optimal_group_photo/data/ogp_image_repository.h"

#include <algorithm>

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "utils/app_platform_paths.h"

OgpImageRepository::OgpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::vector<OgpImageModel> OgpImageRepository::getProjectImages(SqliteConnection& db, std::int64_t projectId) {
  SqliteStatement statement = db.prepare("SELECT * FROM ogp_images WHERE project_id = ? AND is_deleted = 0");
  statement.bind(1, projectId);
  std::vector<OgpImageModel> images = ogp_sql::records<OgpImageModel>(statement);
  // Sorted here and not in SQL, because the natural file name order comes from
  // compareOgpProjectImages.
  std::sort(images.begin(), images.end(), compareOgpProjectImages);
  return images;
}

// Returns the new ids in the order of the entries. It opens no transaction of its own; the
// coroutine overload wraps it in one.
std::vector<std::int64_t> OgpImageRepository::batchInsertImages(SqliteConnection& db,
                                                                const std::vector<OgpImageEntry>& entries,
                                                                std::int64_t projectId, std::int64_t nowMs) {
  std::vector<std::int64_t> ids;
  if (entries.empty()) return ids;
  SqliteStatement insert = db.prepare(
      "INSERT INTO ogp_images (project_id, path, source_path, width, height, file_size, created_at, is_deleted) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
  for (const OgpImageEntry& entry : entries) {
    insert.reset();
    // Stored normalised, in the same form that getExistingUserImagePathKeys builds its keys.
    insert.bind(1, projectId).bind(2, normalizeAppPath(entry.path));
    ogp_sql::bindOrNull(insert, 3, entry.sourcePath);
    ogp_sql::bindOrNull(insert, 4, entry.width);
    ogp_sql::bindOrNull(insert, 5, entry.height);
    ogp_sql::bindOrNull(insert, 6, entry.fileSize);
    insert.bind(7, nowMs).run();
    ids.push_back(db.lastInsertRowId());
  }
  return ids;
}

QCoro::Task<std::vector<OgpImageModel>> OgpImageRepository::getProjectImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return getProjectImages(db, projectId); });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpImageModel>> OgpImageRepository::getImageById(std::int64_t imageId, std::int64_t projectId) {
  auto task = _database.run([imageId, projectId](SqliteConnection& db) -> std::optional<OgpImageModel> {
    // The project is part of the condition, so a photo id from another project yields none.
    SqliteStatement statement =
        db.prepare("SELECT * FROM ogp_images WHERE id = ? AND project_id = ? AND is_deleted = 0 LIMIT 1");
    statement.bind(1, imageId).bind(2, projectId);
    std::vector<OgpImageModel> images = ogp_sql::records<OgpImageModel>(statement);
    if (images.empty()) return std::nullopt;
    return images.front();
  });
  co_return co_await task;
}

// The result has no entry for a project without photos, so look projects up with find and not
// at().
QCoro::Task<std::map<std::int64_t, std::vector<OgpImageModel>>> OgpImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  std::map<std::int64_t, std::vector<OgpImageModel>> covers;
  if (projectIds.empty()) co_return covers;
  // The list moves into the lambda, so projectIds must not be used after this point.
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM ogp_images WHERE project_id IN (" +
                                           ogp_sql::placeholderList(projectIds.size()) + ") AND is_deleted = 0");
    ogp_sql::bindIdList(statement, projectIds);
    return ogp_sql::records<OgpImageModel>(statement);
  });
  std::vector<OgpImageModel> images = co_await task;
  for (OgpImageModel& image : images) covers[image.projectId].push_back(std::move(image));
  for (auto& [projectId, projectImages] : covers) {
    std::sort(projectImages.begin(), projectImages.end(), compareOgpProjectImages);
    // The cut has to follow the sort. A LIMIT in the query would pick rows before the name order
    // is known, and would count over all projects together.
    if (projectImages.size() > kCoverPhotos) projectImages.resize(kCoverPhotos);
  }
  co_return covers;
}

// Look up a path only after passing it through normalizeAppPath, or it may miss its key.
QCoro::Task<QSet<QString>> OgpImageRepository::getExistingUserImagePathKeys(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("SELECT path, source_path FROM ogp_images WHERE project_id = ? AND is_deleted = 0");
    statement.bind(1, projectId);
    QSet<QString> keys;
    while (statement.step()) {
      keys.insert(normalizeAppPath(statement.text(0)));
      // A RAW photo adds two keys, its working file and its original, so either one is recognised.
      if (!statement.isNull(1) && !statement.text(1).isEmpty()) keys.insert(normalizeAppPath(statement.text(1)));
    }
    return keys;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<std::int64_t>> OgpImageRepository::batchInsertImages(std::vector<OgpImageEntry> entries,
                                                                              std::int64_t projectId) {
  if (entries.empty()) co_return std::vector<std::int64_t>{};
  // One time for the whole batch: photos with equal names in it are then ordered by id, which
  // follows the order of the entries.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([entries = std::move(entries), projectId, now](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    std::vector<std::int64_t> ids = batchInsertImages(db, entries, projectId, now);
    // Reached only when all rows are in, so a failing entry leaves the batch uncommitted.
    transaction.commit();
    return ids;
  });
  co_return co_await task;
}

// The rows stay in the table with is_deleted set, so their ids remain valid for rows that refer to
// them.
QCoro::Task<std::int64_t> OgpImageRepository::deleteImages(std::vector<std::int64_t> imageIds) {
  if (imageIds.empty()) co_return 0;
  auto task = _database.runWrite([imageIds = std::move(imageIds)](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("UPDATE ogp_images SET is_deleted = 1 WHERE id IN (" + ogp_sql::placeholderList(imageIds.size()) + ")");
    ogp_sql::bindIdList(statement, imageIds);
    statement.run();
    // Has to be read right after the update, on the same connection, before another statement
    // changes the count.
    return ogp_sql::rowsChanged(db);
  });
  co_return co_await task;
}

// Matches by id alone, so a deleted photo can be rated too, and an unknown id changes nothing.
QCoro::Task<> OgpImageRepository::updateImageStarRating(std::int64_t imageId, int rating) {
  auto task = _database.runWrite([imageId, rating](SqliteConnection& db) {
    db.prepare("UPDATE ogp_images SET star_rating = ? WHERE id = ?")
        .bind(1, OgpImageModel::clampStarRating(rating))
        .bind(2, imageId)
        .run();
  });
  co_await task;
}
