/*
 * Reads and writes the pm_images table, each query or change running as one job on the database. A
 * method moves its arguments into a lambda, hands it to run for reading or runWrite for changing,
 * and awaits the result. Rows become structs through PmImage::fromMap, which sets the columns a
 * SELECT has to deliver. No rows are cached here, so a caller's PmImage is a snapshot that later
 * updates do not refresh.
 */
#include "portrait_matting/data/pm_image_repository.h"

#include "data/app_database.h"
#include "data/record_row.h"

namespace {

// "?,?,?" for an IN list of `count` values.
std::string placeholders(std::size_t count) {
  // Three values give "?,?,?" and zero give an empty string. Just the marks enter the SQL text;
  // the ids are bound separately.
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ",?";
  return list;
}

}  // namespace

PmImageRepository::PmImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<PmImage>> PmImageRepository::getProjectImages(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pm_images WHERE project_id = ? ORDER BY created_at ASC");
    statement.bind(1, projectId);
    std::vector<PmImage> images;
    const StatementRecordRow row(statement);
    while (statement.step()) images.push_back(PmImage::fromMap(row));
    return images;
  });
  co_return co_await task;
}

QCoro::Task<std::map<std::int64_t, std::vector<PmImage>>> PmImageRepository::getProjectsImagesLimit(
    std::vector<std::int64_t> projectIds) {
  // Leaves before any SQL is built, so the IN list below has at least one mark.
  if (projectIds.empty()) co_return std::map<std::int64_t, std::vector<PmImage>>{};
  auto task = _database.run([projectIds = std::move(projectIds)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pm_images WHERE project_id IN (" +
                                           placeholders(projectIds.size()) + ") ORDER BY project_id, created_at ASC");
    int index = 1;
    for (std::int64_t id : projectIds) statement.bind(index++, id);
    std::map<std::int64_t, std::vector<PmImage>> covers;
    const StatementRecordRow row(statement);
    while (statement.step()) {
      PmImage image = PmImage::fromMap(row);
      // The query itself has no limit: rows arrive grouped by project and oldest first, so the
      // first nine seen are the ones kept, and a tenth is read and dropped. The entry is created
      // by its first row, which is why a project without photos is absent from the map.
      std::vector<PmImage>& cover = covers[image.projectId];
      if (cover.size() < kCoverSampleSize) cover.push_back(std::move(image));
    }
    return covers;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PmImageRepository::addImage(std::int64_t projectId, QString path,
                                                      std::optional<std::int64_t> fileSize) {
  // Read before the job is handed over, so created_at is the time of the request and not of the
  // moment the write gets its turn.
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([projectId, path = std::move(path), fileSize, now](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("INSERT INTO pm_images (project_id, path, file_size, created_at) VALUES (?, ?, ?, ?)");
    statement.bind(1, projectId).bind(2, path);
    // A parameter left unbound is NULL in SQLite, so an unknown size is stored as NULL and not as
    // 0.
    if (fileSize) statement.bind(3, *fileSize);
    statement.bind(4, now).run();
    // Read inside the same job, before another insert on this connection can replace the value.
    return db.lastInsertRowId();
  });
  co_return co_await task;
}

QCoro::Task<> PmImageRepository::updateImageSettings(PmImage image) {
  auto task = _database.runWrite([image = std::move(image)](SqliteConnection& db) {
    // The bind numbers follow the question marks from left to right, with the id last, so a new
    // column shifts those after it. All nine columns are overwritten from the passed image,
    // including the preview state; an outdated copy would put old values back. An id without a row
    // changes nothing.
    db.prepare(
          "UPDATE pm_images SET background_index = ?, edge_adjust = ?, subject_offset_x = ?, subject_offset_y = ?, "
          "subject_scale = ?, has_preview = ?, preview_edge_adjust = ?, id_photo_crop_enabled = ?, "
          "id_photo_spec_id = ? WHERE id = ?")
        .bind(1, image.backgroundIndex)
        .bind(2, image.edgeAdjust)
        .bind(3, image.subjectOffsetX)
        .bind(4, image.subjectOffsetY)
        .bind(5, image.subjectScale)
        .bind(6, std::int64_t{image.hasPreview ? 1 : 0})
        .bind(7, image.previewEdgeAdjust)
        .bind(8, std::int64_t{image.idPhotoCropEnabled ? 1 : 0})
        .bind(9, image.idPhotoSpecId)
        .bind(10, image.id)
        .run();
  });
  co_await task;
}

// Writes just the two preview columns, so settings changed in the meantime survive.
QCoro::Task<> PmImageRepository::updatePreviewCacheState(std::int64_t imageId, bool hasPreview,
                                                         double previewEdgeAdjust) {
  auto task = _database.runWrite([imageId, hasPreview, previewEdgeAdjust](SqliteConnection& db) {
    db.prepare("UPDATE pm_images SET has_preview = ?, preview_edge_adjust = ? WHERE id = ?")
        .bind(1, std::int64_t{hasPreview ? 1 : 0})
        .bind(2, previewEdgeAdjust)
        .bind(3, imageId)
        .run();
  });
  co_await task;
}

// Clears the preview state in the row; the PNG on disk is not touched.
QCoro::Task<> PmImageRepository::invalidatePreview(std::int64_t imageId) {
  auto task = updatePreviewCacheState(imageId, false, 0);
  co_await task;
}

QCoro::Task<std::int64_t> PmImageRepository::deleteImage(std::int64_t imageId) {
  auto task = _database.runWrite([imageId](SqliteConnection& db) {
    db.prepare("DELETE FROM pm_images WHERE id = ?").bind(1, imageId).run();
    // changes() reports on the latest change made through this connection, so it has to follow the
    // DELETE within the same job. It gives 0 when no row has the id.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}
