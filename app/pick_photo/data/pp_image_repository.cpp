/*
 * Reads and writes pick photos by handing closures to the application database: reads go through
 * run, writes through runWrite. The closures own their arguments by value, so they do not depend
 * on the caller's variables while they wait. Single-photo mark changes all pass through
 * updateColumns, while the batch methods prepare one statement and reuse it inside a transaction.
 */
#include "pick_photo/data/pp_image_repository.h"

#include "data/app_database.h"

namespace {

constexpr const char* kTable = "pp_images";

}  // namespace

QCoro::Task<std::vector<PpImage>> PpImageRepository::getProjectImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    // The name decides only between equal order numbers: (1,"b"), (0,"z"), (1,"a") come out as z,
    // a, b.
    return pp_sql::selectAll<PpImage>(db, "SELECT * FROM pp_images WHERE project_id = ? ORDER BY order_num ASC, name ASC",
                                      projectId);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<PpImage>> PpImageRepository::getImageById(std::int64_t imageId) {
  auto task = _database.run([imageId](SqliteConnection& db) { return imageById(db, imageId); });
  co_return co_await task;
}

std::optional<PpImage> PpImageRepository::imageById(SqliteConnection& db, std::int64_t imageId) {
  return pp_sql::selectOne<PpImage>(db, "SELECT * FROM pp_images WHERE id = ?", imageId);
}

QCoro::Task<QHash<std::int64_t, std::vector<PpImage>>> PpImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    QHash<std::int64_t, std::vector<PpImage>> covers;
    for (const std::int64_t projectId : projectIds) {
      // A project without photos still gets an entry, with an empty list. The limit is written
      // into the SQL, so it and kCoverCount have to change together.
      covers.insert(projectId, pp_sql::selectAll<PpImage>(
                                   db, "SELECT * FROM pp_images WHERE project_id = ? ORDER BY created_at ASC LIMIT 9",
                                   projectId));
    }
    return covers;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PpImageRepository::insertImage(PpImage image) {
  // The row is built before the closure is queued, so the closure carries column values and not
  // the image.
  auto task = _database.runWrite(
      [row = image.toInsertRow()](SqliteConnection& db) { return pp_sql::insertRow(db, kTable, row); });
  co_return co_await task;
}

QCoro::Task<> PpImageRepository::insertImages(std::vector<PpImage> images) {
  auto task = _database.runWrite([images = std::move(images)](SqliteConnection& db) {
    // This must come before the statement is prepared, since front() on an empty vector is
    // undefined.
    if (images.empty()) return;
    SqliteTransaction transaction(db);
    // One prepared statement for the whole batch: the columns are the same for every photo.
    SqliteStatement statement = db.prepare(pp_sql::insertSql(kTable, images.front().toInsertRow()));
    for (const PpImage& image : images) {
      pp_sql::bindAll(statement, image.toInsertRow());
      statement.run();
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
      // round ends with a reset.
      statement.reset();
    }
    // Reached only after every row has run; an exception in the loop skips the commit.
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> PpImageRepository::deleteImage(std::int64_t imageId) {
  // Removes the database row only; no photo file is touched here.
  auto task = _database.runWrite(
      [imageId](SqliteConnection& db) { pp_sql::runWithId(db, "DELETE FROM pp_images WHERE id = ?", imageId); });
  co_await task;
}

// Changes just the columns named in values and leaves the rest of the row alone, so edits of
// different marks do not overwrite each other.
QCoro::Task<> PpImageRepository::updateColumns(std::int64_t imageId, PpRowValues values) {
  auto task = _database.runWrite(
      [imageId, values = std::move(values)](SqliteConnection& db) { pp_sql::updateRowById(db, kTable, values, imageId); });
  co_await task;
}

QCoro::Task<> PpImageRepository::updateImageStatus(std::int64_t imageId, std::int64_t status) {
  return updateColumns(imageId, {{"status", pp_sql::integer(status)}});
}

QCoro::Task<> PpImageRepository::updateImagesStatus(std::vector<std::int64_t> imageIds, std::int64_t status) {
  auto task = _database.runWrite([imageIds = std::move(imageIds), status](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    SqliteStatement statement = db.prepare("UPDATE pp_images SET status = ? WHERE id = ?");
    for (const std::int64_t imageId : imageIds) {
      // Values are listed in the order of the placeholders, status first and id second. An id
      // without a row matches nothing and does not stop the others.
      pp_sql::bindAll(statement, {{"status", pp_sql::integer(status)}, {"id", pp_sql::integer(imageId)}});
      statement.run();
      statement.reset();
    }
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<> PpImageRepository::updateImageStars(std::int64_t imageId, std::int64_t stars) {
  return updateColumns(imageId, {{"stars", pp_sql::integer(stars)}});
}

QCoro::Task<> PpImageRepository::updateImageFlag(std::int64_t imageId, std::int64_t flag) {
  return updateColumns(imageId, {{"flag", pp_sql::integer(flag)}});
}

QCoro::Task<> PpImageRepository::updateImageRecommended(std::int64_t imageId, std::int64_t recommended) {
  return updateColumns(imageId, {{"recommended", pp_sql::integer(recommended)}});
}

QCoro::Task<> PpImageRepository::updateImageTagsAndRemark(std::int64_t imageId, std::optional<QString> tags,
                                                          std::optional<QString> remark) {
  // Both columns are written every time, and an absent value stores NULL. A caller changing only
  // the tags has to pass the current remark along, or it is cleared.
  return updateColumns(imageId, {{"tags", pp_sql::textOrNull(tags)}, {"remark", pp_sql::textOrNull(remark)}});
}

QCoro::Task<> PpImageRepository::updateImageRetouchedPath(std::int64_t imageId, std::optional<QString> retouchedPath) {
  // Passing no path clears the stored one.
  return updateColumns(imageId, {{"retouched_path", pp_sql::textOrNull(retouchedPath)}});
}
