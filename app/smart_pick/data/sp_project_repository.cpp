/*
 * Stores smart pick projects as sp_projects rows and keeps each project's directory in step with
 * its row. Reads go through query and session changes through setSession; the other writes hand
 * their own lambda to runWrite. Directory work comes before the row is written: createProject
 * makes the directory and renameProject moves it first, so an exception there leaves the table as
 * it was. The lambdas own their input, and the time is taken from the clock when a job is built,
 * not when it runs.
 */
#include "smart_pick/data/sp_project_repository.h"

#include <QDir>

#include <string>

#include "data/app_database.h"
#include "data/record_row.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"

namespace {

constexpr AppProjectTool kTool = app_project_tools::kSmartPick;

// Binding nullptr stores NULL, so an absent time does not turn into the valid number 0.
void bindOptional(SqliteStatement& statement, int index, const std::optional<std::int64_t>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index, nullptr);
  }
}

}  // namespace

// _folders receives the member _clock, because the parameter has been moved from by then; this
// relies on _clock being declared before _folders. The database is held by reference and must
// outlive the repository.
SpProjectRepository::SpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)), _folders(database, kTool, "sp_projects", _clock) {}

// The SQL must contain one placeholder exactly when an id is passed, as the id is bound only then.
// No match gives an empty vector; a row that fromMap rejects throws out of the loop, so no partial
// list is returned.
QCoro::Task<std::vector<SpProject>> SpProjectRepository::query(const char* sql, std::optional<std::int64_t> projectId) {
  // The text is copied into the lambda, which therefore does not depend on the caller's pointer
  // when the job runs.
  auto task = _database.run([sql = std::string(sql), projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    if (projectId) statement.bind(1, *projectId);
    std::vector<SpProject> projects;
    // One row object serves the whole loop: it wraps the statement, so fromMap reads whichever row
    // step() has just reached.
    const StatementRecordRow row(statement);
    while (statement.step()) projects.push_back(SpProject::fromMap(row));
    return projects;
  });
  co_return co_await task;
}

QCoro::Task<std::vector<SpProject>> SpProjectRepository::getAllProjects() {
  auto reading = query("SELECT * FROM sp_projects ORDER BY created_at DESC", std::nullopt);
  co_return co_await reading;
}

QCoro::Task<std::optional<SpProject>> SpProjectRepository::getProject(std::int64_t projectId) {
  auto reading = query("SELECT * FROM sp_projects WHERE id = ?", projectId);
  std::vector<SpProject> projects = co_await reading;
  if (projects.empty()) co_return std::nullopt;
  co_return std::move(projects.front());
}

// The root comes first, then the path, the directory and the row, so no row is inserted for a
// directory that could not be made.
QCoro::Task<std::int64_t> SpProjectRepository::createProject(QString name, SpSmartPickSettings settings) {
  auto rooting = AppPaths::ensureProjectsRoot(kTool);
  co_await rooting;
  auto locating = AppPaths::projectPathByName(kTool, name);
  const QString directory = co_await locating;
  auto creating = ensureAppDirectory(directory);
  co_await creating;
  // The time is captured once, which makes created_at and updated_at of a new project equal.
  auto inserting = _database.runWrite([name, directory, json = settings.toJson(), now = nowMs()](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO sp_projects (name, description, path, settings_json, created_at, updated_at, "
          "total_photo_count, normal_photo_count, pick_session_state) VALUES (?, NULL, ?, ?, ?, ?, 0, 0, 0)")
        .bind(1, name)
        .bind(2, directory)
        .bind(3, json)
        .bind(4, now)
        .bind(5, now)
        .run();
    // The id belongs to the connection's latest insert, so it is read in the same job, before
    // another insert can replace it.
    return db.lastInsertRowId();
  });
  co_return co_await inserting;
}

// Settles the directory first and the row last. Going from "A" to "B", a free B path means A's
// directory is moved and the row points to B; if B exists, the row gets the name "B" but keeps A's
// path; if neither exists, B is created. When the new name leads to the same path, no directory is
// touched.
QCoro::Task<> SpProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  auto reading = getProject(projectId);
  const std::optional<SpProject> project = co_await reading;
  if (!project) co_return;
  auto locating = AppPaths::projectPathByName(kTool, newName);
  const QString target = co_await locating;
  QString directory = target;
  AppFileSystem& files = AppFileSystem::current();
  if (target != project->path) {
    if (files.exists(target)) {
      directory = project->path;  // another project's directory, or a leftover: neither is touched
    } else if (files.exists(project->path)) {
      if (!QDir().rename(project->path, target)) {
        // Thrown before updateProject is reached, so after a failed move the row still has its old
        // name and path.
        throw AppFileSystemException(QStringLiteral("无法移动项目文件夹: %1 -> %2").arg(project->path, target));
      }
    } else {
      auto creating = ensureAppDirectory(target);
      co_await creating;
    }
  }
  auto writing = updateProject(project->copyWith({.updatedAt = nowMs(), .name = newName, .path = directory}));
  co_await writing;
}

QCoro::Task<std::int64_t> SpProjectRepository::updateProject(SpProject project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "UPDATE sp_projects SET id = ?, name = ?, description = ?, path = ?, settings_json = ?, created_at = ?, "
        "updated_at = ?, total_photo_count = ?, normal_photo_count = ?, pick_session_state = ?, "
        "pick_started_at = ?, pick_completed_at = ? WHERE id = ?");
    // The id is bound twice, at 1 for the column and at 13 for the WHERE clause, so an update
    // cannot change a row's id.
    statement.bind(1, project.id).bind(2, project.name);
    if (project.description) {
      statement.bind(3, *project.description);
    } else {
      statement.bind(3, nullptr);
    }
    statement.bind(4, project.path)
        .bind(5, project.settingsJson)
        .bind(6, project.createdAt)
        .bind(7, project.updatedAt)
        .bind(8, project.totalPhotoCount)
        .bind(9, project.normalPhotoCount)
        .bind(10, spIndex(project.pickSessionState));
    bindOptional(statement, 11, project.pickStartedAt);
    bindOptional(statement, 12, project.pickCompletedAt);
    statement.bind(13, project.id).run();
    // changes() reports on the connection's latest write and must be asked in the same job. SQLite
    // counts matched rows, so rewriting identical values still gives 1; an unknown id gives 0.
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> SpProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<SpProject> project = co_await reading;
  if (!project) co_return 0;
  // Projects whose names sanitise alike share one directory: it goes with the last of them.
  auto checking = _folders.isFolderOfOtherProject(project->path, projectId);
  // With projects 3 and 7 on one path, deleting 3 leaves the directory in place and deleting 7
  // afterwards removes it.
  if (!co_await checking) {
    auto removing = AppPaths::deleteProjectDirAtPath(kTool, project->path);
    co_await removing;
  }
  auto deleting = _folders.deleteRow(projectId);
  co_await deleting;
  co_return 1;
}

// Both counts and the update share one job. Ten undeleted photos, three of them marked, give 10
// and 7; a deleted photo is in neither count.
QCoro::Task<> SpProjectRepository::updateProjectStats(std::int64_t projectId) {
  auto task = _database.runWrite([projectId, now = nowMs()](SqliteConnection& db) {
    const auto count = [&db, projectId](const char* sql) {
      SqliteStatement statement = db.prepare(sql);
      statement.bind(1, projectId);
      return statement.step() && !statement.isNull(0) ? statement.int64(0) : std::int64_t{0};
    };
    const std::int64_t total = count("SELECT COUNT(*) FROM sp_images WHERE project_id = ? AND is_deleted = 0");
    const std::int64_t normal = count(
        "SELECT COUNT(*) FROM sp_images WHERE project_id = ? AND is_deleted = 0 AND m_closed_eye = 0 AND "
        "m_blur = 0 AND m_overexposure = 0 AND m_underexposure = 0 AND m_duplicate = 0 AND ai_closed_eye = 0 AND "
        "ai_blur = 0 AND ai_overexposure = 0 AND ai_underexposure = 0 AND ai_duplicate = 0 AND analysis_state != 4");
    db.prepare("UPDATE sp_projects SET total_photo_count = ?, normal_photo_count = ?, updated_at = ? WHERE id = ?")
        .bind(1, total)
        .bind(2, normal)
        .bind(3, now)
        .bind(4, projectId)
        .run();
  });
  co_await task;
}

// The assignments become part of the SQL text, so they must be fixed strings from the code. They
// refer to the time as ?1, as often as needed; SQLite numbers the plain ? after them one above the
// highest number so far, which makes the id parameter 2. Assignments without ?1, or with a higher
// number, would shift that binding.
QCoro::Task<> SpProjectRepository::setSession(const char* assignments, std::int64_t projectId) {
  auto task = _database.runWrite(
      [sql = std::string("UPDATE sp_projects SET ") + assignments + " WHERE id = ?", projectId, now = nowMs()](
          SqliteConnection& db) { db.prepare(sql).bind(1, now).bind(2, projectId).run(); });
  co_await task;
}

// Clearing pick_completed_at keeps the end of an earlier session from being paired with the new
// start.
QCoro::Task<> SpProjectRepository::startPickSession(std::int64_t projectId) {
  auto writing = setSession(
      "pick_session_state = 1, pick_started_at = ?1, pick_completed_at = NULL, updated_at = ?1", projectId);
  co_await writing;
}

QCoro::Task<> SpProjectRepository::stopPickSession(std::int64_t projectId) {
  auto writing = setSession(
      "pick_session_state = 0, pick_started_at = NULL, pick_completed_at = NULL, updated_at = ?1", projectId);
  co_await writing;
}

// pick_started_at is left alone, so a session started at 1000 and completed at 5000 keeps both
// times.
QCoro::Task<> SpProjectRepository::completePickSession(std::int64_t projectId) {
  auto writing = setSession("pick_session_state = 2, pick_completed_at = ?1, updated_at = ?1", projectId);
  co_await writing;
}
