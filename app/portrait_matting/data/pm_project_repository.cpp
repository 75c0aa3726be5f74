/*
 * Holds the SQL for changing and adding matting projects; each method passes lambdas to the
 * inherited repository or to the database, which supply the connection they run on.
 */
#include "portrait_matting/data/pm_project_repository.h"

PmProjectRepository::PmProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : ToolProjectRepository<PmProject>(database, app_project_tools::kPortraitMatting, "pm_projects", "pm_images",
                                       std::move(clock)) {}

QCoro::Task<std::int64_t> PmProjectRepository::updateProject(PmProject project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) {
    db.prepare(
          "UPDATE pm_projects SET id = ?, name = ?, path = ?, created_at = ?, updated_at = ?, image_count = ?, "
          "current_selected_image_id = ? WHERE id = ?")
        .bind(1, project.id)
        .bind(2, project.name)
        .bind(3, project.path)
        .bind(4, project.createdAt)
        .bind(5, project.updatedAt)
        .bind(6, project.imageCount)
        .bind(7, project.currentSelectedImageId)
        .bind(8, project.id)
        .run();
    // changes() counts the rows of the latest UPDATE on this same connection, so it has to be read
    // inside the same write; it gives 0 when no row has the project's id.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PmProjectRepository::createProject(QString name) {
  auto creating = createWithFolder(
      name,
      [name](SqliteConnection& db, std::int64_t now) {
        // The path starts empty because an id-based folder can be named only after the insert has
        // produced the id returned below. Both times get the same `now`.
        db.prepare(
              "INSERT INTO pm_projects (name, path, created_at, updated_at, image_count, current_selected_image_id) "
              "VALUES (?, '', ?, ?, 0, 0)")
            .bind(1, name)
            .bind(2, now)
            .bind(3, now)
            .run();
        return db.lastInsertRowId();
      },
      [](QString folder) { return AppPaths::ensureProjectDirs(app_project_tools::kPortraitMatting, std::move(folder)); });
  co_return co_await creating;
}
