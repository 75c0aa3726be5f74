/*
 * Adds to the shared project repository the SQL that depends on the columns of pr_projects, and
 * the RAW preview clean-up that precedes a delete. Each statement runs in a lambda that the
 * database calls with a connection, and the coroutine awaits the result. The lambdas hold their
 * own copies of the values they bind.
 */
#include "portrait_retouch/data/pr_project_repository.h"

#include "data/app_database.h"
#include "data/record_row.h"
#include "portrait_retouch/data/pr_raw_preview_cache.h"
#include "utils/app_paths.h"

PrProjectRepository::PrProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : ToolProjectRepository<PrProject>(database, app_project_tools::kPortraitRetouch, "pr_projects", "pr_images",
                                       std::move(clock)) {}

QCoro::Task<std::int64_t> PrProjectRepository::updateProject(PrProject project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) {
    // The id is bound twice: position 1 writes it back unchanged, position 10 picks the row.
    db.prepare(
          "UPDATE pr_projects SET id = ?, name = ?, path = ?, created_at = ?, updated_at = ?, image_count = ?, "
          "current_selected_image_id = ?, current_panel = ?, realtime_color_adjust = ? WHERE id = ?")
        .bind(1, project.id)
        .bind(2, project.name)
        .bind(3, project.path)
        .bind(4, project.createdAt)
        .bind(5, project.updatedAt)
        .bind(6, project.imageCount)
        .bind(7, project.currentSelectedImageId)
        .bind(8, project.currentPanel)
        .bind(9, project.realtimeColorAdjust ? 1 : 0)
        .bind(10, project.id)
        .run();
    // changes() reports on the connection's latest write, so it is asked in the same job, before
    // another statement can replace the count.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrProjectRepository::createProject(QString name) {
  // The path starts empty because the folder is named after the row's id, which exists only once
  // the insert has run. Both times take the same `now`.
  auto creating = createWithFolder(name, [name](SqliteConnection& db, std::int64_t now) {
    db.prepare(
          "INSERT INTO pr_projects (name, path, created_at, updated_at, image_count, current_selected_image_id, "
          "current_panel, realtime_color_adjust) VALUES (?, '', ?, ?, 0, 0, 1, 0)")
        .bind(1, name)
        .bind(2, now)
        .bind(3, now)
        .run();
    return db.lastInsertRowId();
  });
  co_return co_await creating;
}

QCoro::Task<> PrProjectRepository::beforeDelete(const PrProject& project) {
  auto listing = _database.run([projectId = project.id](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT id, path FROM pr_images WHERE project_id = ?");
    statement.bind(1, projectId);
    std::vector<std::int64_t> rawIds;
    while (statement.step()) {
      if (prIsCameraRawPath(statement.text(1))) rawIds.push_back(statement.int64(0));
    }
    return rawIds;
  });
  // The ids are collected first and the files deleted afterwards, so the database job does no file
  // work.
  const std::vector<std::int64_t> rawIds = co_await listing;
  if (rawIds.empty()) co_return;
  evictCameraRawPreviewCacheForImageIds(rawIds, AppPaths::projectSubdir(project.path, app_project_subdirs::kCache));
}
