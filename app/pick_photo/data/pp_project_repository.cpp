/*
 * Keeps pick projects as rows of pp_projects and keeps their data folders in step with them.
 * Statements run on the database thread through `_database`, while folder work is awaited between
 * those turns, so a create or delete is a sequence of steps and not one transaction. The order of
 * steps matters, because whether a name-based folder may be deleted depends on which rows exist
 * when it is checked.
 */
#include "pick_photo/data/pp_project_repository.h"

#include <algorithm>

#include "data/app_database.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/data/pp_sql.h"
#include "utils/app_platform_paths.h"

// Named, not anonymous: the rows cross the database thread inside task frames.
namespace pp_project_rows {

// The two columns needed to resolve a project's data folder, without reading whole records.
struct ProjectName {
  std::int64_t id;
  QString name;
};

// Copies the whole list out, so the statement is finished before the caller starts its folder
// lookups.
std::vector<ProjectName> projectNames(SqliteConnection& db) {
  std::vector<ProjectName> names;
  SqliteStatement statement = db.prepare("SELECT id, name FROM pp_projects");
  while (statement.step()) names.push_back({statement.int64(0), statement.text(1)});
  return names;
}

}  // namespace pp_project_rows

using pp_project_rows::ProjectName;

// Keeps a reference to the database, which must outlive the repository; the clock is shared.
PpProjectRepository::PpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t PpProjectRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<std::optional<PpProject>> PpProjectRepository::getProject(std::int64_t projectId) {
  auto task = _database.run([projectId](SqliteConnection& db) { return projectById(db, projectId); });
  co_return co_await task;
}

std::optional<PpProject> PpProjectRepository::projectById(SqliteConnection& db, std::int64_t projectId) {
  return pp_sql::selectOne<PpProject>(db, "SELECT * FROM pp_projects WHERE id = ?", projectId);
}

QCoro::Task<std::vector<PpProject>> PpProjectRepository::getAllProjects() {
  auto task = _database.run([](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM pp_projects ORDER BY created_at DESC");
    return pp_sql::readAll<PpProject>(statement);
  });
  co_return co_await task;
}

// Reads all names in one database turn, then resolves the folders one by one and stops at the
// first match. Only resolved folders count: a project with an id-based folder does not hold on to
// a name-based one, even when its name would lead there.
QCoro::Task<bool> PpProjectRepository::isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
  auto reading = _database.run([](SqliteConnection& db) { return pp_project_rows::projectNames(db); });
  const std::vector<ProjectName> projects = co_await reading;
  // Both sides are normalized before they are compared, so two spellings of one path still match.
  const QString wanted = normalizeAppPath(folder);
  for (const ProjectName& project : projects) {
    if (exceptProjectId && project.id == *exceptProjectId) continue;
    auto resolving = pp_folders::projectDataDir(project.id, project.name);
    if (normalizeAppPath(co_await resolving) == wanted) co_return true;
  }
  co_return false;
}

// The folder to check is handed over by the deletion itself, so the sharing rule goes in as a
// callback. The callback holds `this`: the repository must outlive the returned task.
QCoro::Task<> PpProjectRepository::deleteNameFolderUnlessShared(QString name, std::optional<std::int64_t> exceptProjectId) {
  auto removing = pp_folders::deleteDataDirByName(std::move(name), [this, exceptProjectId](const QString& folder) {
    return isFolderOfOtherProject(folder, exceptProjectId);
  });
  co_await removing;
}

// The old name-based folder is cleared before the insert. Were the new row there already, with no
// id-based folder yet, it would itself resolve to the leftover and keep it from being deleted.
QCoro::Task<std::int64_t> PpProjectRepository::createProject(QString name, QString folderPath,
                                                            std::optional<std::int64_t> presetId) {
  auto ensuring = pp_folders::ensureProjectsRoot();
  co_await ensuring;
  // A leftover of the older name-based layout goes, unless an older project still keeps its data there.
  auto clearing = deleteNameFolderUnlessShared(name, std::nullopt);
  co_await clearing;
  // One reading of the clock serves both time columns, so a new project has equal created_at and
  // updated_at.
  const std::int64_t now = nowMs();
  auto inserting = _database.run([name, folderPath, presetId, now](SqliteConnection& db) {
    using pp_sql::integer;
    return pp_sql::insertRow(db, "pp_projects",
                             {{"name", name},
                              {"path", folderPath},
                              {"created_at", integer(now)},
                              {"updated_at", integer(now)},
                              {"image_count", integer(0)},
                              {"selected_count", integer(0)},
                              {"preset_id", pp_sql::integerOrNull(presetId)},
                              {"remote_pick_token_validity", integer(PpRemoteLinkRow::kDefaultValidity)},
                              {"remote_delivery_token_validity", integer(PpRemoteLinkRow::kDefaultValidity)}});
  });
  // The folder can only be made after the insert, since its name comes from the new id.
  const std::int64_t projectId = co_await inserting;
  // Always the id-based folder: a kept name-based folder belongs to the older project.
  auto making = pp_folders::ensureIdBasedDataDirs(projectId);
  co_await making;
  co_return projectId;
}

QCoro::Task<> PpProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, newName = std::move(newName), now](SqliteConnection& db) {
    pp_sql::updateRowById(db, "pp_projects", {{"name", newName}, {"updated_at", pp_sql::integer(now)}}, projectId);
  });
  co_await task;
}

// The record is read before the row goes, because its name is still needed to find a name-based
// folder afterwards.
QCoro::Task<std::int64_t> PpProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<PpProject> project = co_await reading;
  auto deleting = _database.run(
      [projectId](SqliteConnection& db) { return pp_sql::runWithId(db, "DELETE FROM pp_projects WHERE id = ?", projectId); });
  const std::int64_t deleted = co_await deleting;
  // Folders are removed only once a row was really deleted. An unknown id returns 0 and touches no
  // folder.
  if (project && deleted > 0) {
    auto removingById = pp_folders::deleteDataDirById(projectId);
    co_await removingById;
    // The project's own row is gone by now, so only the remaining projects decide whether the
    // folder stays.
    auto removingByName = deleteNameFolderUnlessShared(project->name, projectId);
    co_await removingByName;
  }
  co_return deleted;
}

// Both counts come from one UPDATE, so they describe the same state of pp_images. With ten photos,
// three of them at status 1, the row gets 10 and 3; without photos both are 0. The numbered
// parameter ?1 stands in several places and is bound once.
QCoro::Task<> PpProjectRepository::updateProjectStats(std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    db.prepare(
          "UPDATE pp_projects SET image_count = (SELECT COUNT(*) FROM pp_images WHERE project_id = ?1), "
          "selected_count = (SELECT COUNT(*) FROM pp_images WHERE project_id = ?1 AND status = 1), "
          "updated_at = ?2 WHERE id = ?1")
        .bind(1, projectId)
        .bind(2, now)
        .run();
  });
  co_await task;
}

QCoro::Task<> PpProjectRepository::updatePickPhase(std::int64_t projectId, std::int64_t phase) {
  // A phase of 7 is cut to 3 by the inner min, and -2 is raised to 0 by the outer max.
  const std::int64_t clamped = std::max(pp_pick_phase::kNotStarted, std::min(phase, pp_pick_phase::kDone));
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, clamped, now](SqliteConnection& db) {
    pp_sql::updateRowById(db, "pp_projects",
                          {{"pick_phase", pp_sql::integer(clamped)}, {"updated_at", pp_sql::integer(now)}}, projectId);
  });
  co_await task;
}
