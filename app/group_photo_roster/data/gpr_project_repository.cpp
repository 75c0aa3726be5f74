/*
 * Keeps project rows and their folders on disk in step. Database work is handed to AppDatabase as
 * lambdas, while folder work runs between those calls, so a create, rename or delete is a series
 * of separate steps and not one transaction. Their order decides what remains after a failure.
 * Reads also repair: a project whose folder resolves elsewhere is written back before it is
 * returned. Before a name-based folder is cleared or replaced, the stored paths of the other
 * projects are consulted.
 */
#include "group_photo_roster/data/gpr_project_repository.h"

#include <QDir>

#include "data/app_database.h"
#include "data/record_queries.h"
#include "group_photo_roster/data/gpr_sql.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace {

constexpr AppProjectTool kTool = app_project_tools::kGroupPhotoRoster;

// Both sides are normalized, so two spellings of one folder compare equal.
bool sameGprFolder(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

// Writes the whole record, including updated_at exactly as given, and returns 0 when no row has
// that id.
std::int64_t writeProject(SqliteConnection& db, const GprProject& project) {
  SqliteStatement statement = db.prepare(
      "UPDATE gpr_projects SET name = ?, description = ?, path = ?, created_at = ?, updated_at = ?, "
      "id_photo_count = ?, group_face_count = ? WHERE id = ?");
  statement.bind(1, project.name);
  gpr_sql::bindOrNull(statement, 2, project.description);
  statement.bind(3, project.path)
      .bind(4, project.createdAt)
      .bind(5, project.updatedAt)
      .bind(6, project.idPhotoCount)
      .bind(7, project.groupFaceCount)
      .bind(8, project.id)
      .run();
  return gpr_sql::rowsChanged(db);
}

// Each record with its folder found again; a changed folder is stored (updated_at unchanged).
std::vector<GprProject> withResolvedFolders(SqliteConnection& db, std::vector<GprProject> projects,
                                            const GprProjectFolders& folders) {
  for (GprProject& project : projects) {
    const QString resolved = folders.resolve(project.id, project.name);
    // An unchanged folder costs no write. A changed one goes through writeProject, so reading
    // projects can modify the table.
    if (resolved == project.path) continue;
    GprProjectChanges changes;
    changes.path = resolved;
    project = project.copyWith(changes);
    writeProject(db, project);
  }
  return projects;
}

// Every row is compared in code because SQL cannot apply the path normalization.
bool storedByOtherProject(SqliteConnection& db, const QString& folder, std::optional<std::int64_t> exceptProjectId) {
  SqliteStatement statement = db.prepare("SELECT id, path FROM gpr_projects");
  while (statement.step()) {
    if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
    // Empty paths are skipped: createProject inserts its row with one, and such a row claims no
    // folder yet.
    if (!statement.isNull(1) && !statement.text(1).isEmpty() && sameGprFolder(statement.text(1), folder)) return true;
  }
  return false;
}

// The stored paths that lie inside `oldPrefix`, which must be followed by a separator.
void rewritePrefix(SqliteConnection& db, const char* table, std::int64_t projectId, const QString& oldPrefix,
                   const QString& newPrefix) {
  // With the old prefix "/r/a", the separator lets "/r/a/x.jpg" match but keeps "/r/ab/x.jpg" out.
  // The path is then cut after "/r/a", so its slash is kept and "/r/b" gives "/r/b/x.jpg".
  const QString inside = oldPrefix + u'/';
  std::vector<std::pair<std::int64_t, QString>> rows;
  SqliteStatement select = db.prepare(std::string("SELECT id, stored_path FROM ") + table + " WHERE project_id = ?");
  select.bind(1, projectId);
  while (select.step()) {
    const QString path = select.text(1);
    if (path.startsWith(inside)) rows.emplace_back(select.int64(0), newPrefix + path.mid(oldPrefix.size()));
  }
  // Updates wait until the select has finished, so the table is not changed while it is being
  // stepped through.
  for (const auto& [id, path] : rows) {
    db.prepare(std::string("UPDATE ") + table + " SET stored_path = ? WHERE id = ?").bind(1, path).bind(2, id).run();
  }
}

}  // namespace

GprProjectRepository::GprProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t GprProjectRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

// The callback holds this repository's address, so the repository must outlive its use. The folder
// is passed on by value, so the task does not depend on the callback's reference.
AppPaths::SharedFolderCheck GprProjectRepository::sharedCheck(std::optional<std::int64_t> exceptProjectId) {
  return [this, exceptProjectId](const QString& folder) { return isFolderOfOtherProject(folder, exceptProjectId); };
}

QCoro::Task<std::vector<GprProject>> GprProjectRepository::getAllProjects() {
  auto locating = GprProjectFolders::locate();
  const GprProjectFolders folders = co_await locating;
  auto task = _database.run([folders](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM gpr_projects ORDER BY created_at DESC");
    return withResolvedFolders(db, record_queries::readAll<GprProject>(statement), folders);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<GprProject>> GprProjectRepository::getProject(std::int64_t projectId) {
  auto locating = GprProjectFolders::locate();
  const GprProjectFolders folders = co_await locating;
  auto task = _database.run([projectId, folders](SqliteConnection& db) -> std::optional<GprProject> {
    std::vector<GprProject> found = withResolvedFolders(
        db, record_queries::selectAll<GprProject>(db, "SELECT * FROM gpr_projects WHERE id = ?", projectId), folders);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> GprProjectRepository::updateProject(GprProject project) {
  auto task = _database.run([project = std::move(project)](SqliteConnection& db) { return writeProject(db, project); });
  co_return co_await task;
}

// Both counts and the new updated_at are set by one statement. The numbered parameter ?1 serves
// the two subqueries and the WHERE clause, so the id is bound once.
QCoro::Task<> GprProjectRepository::updateProjectStats(std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, now](SqliteConnection& db) {
    db.prepare(
          "UPDATE gpr_projects SET id_photo_count = (SELECT COUNT(*) FROM gpr_id_image WHERE project_id = ?1), "
          "group_face_count = (SELECT COUNT(*) FROM gpr_group_face WHERE project_id = ?1), updated_at = ?2 WHERE id = ?1")
        .bind(1, projectId)
        .bind(2, now)
        .run();
  });
  co_await task;
}

QCoro::Task<bool> GprProjectRepository::isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([folder = std::move(folder), exceptProjectId](SqliteConnection& db) {
    return storedByOtherProject(db, folder, exceptProjectId);
  });
  co_return co_await task;
}

// The row comes first because the folder's name needs the new id. If a later step throws, the row
// stays with an empty path, and the next read resolves a folder for it and stores that.
QCoro::Task<std::int64_t> GprProjectRepository::createProject(QString name) {
  auto ensuring = AppPaths::ensureProjectsRoot(kTool);
  co_await ensuring;
  // Asks for the folder named after the project to be cleared, subject to the shared check. No id
  // is excepted, since the new project has no row yet.
  auto clearing = AppPaths::deleteProjectDirByName(kTool, name, sharedCheck(std::nullopt));
  co_await clearing;
  const std::int64_t now = nowMs();
  auto inserting = _database.run([name, now](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO gpr_projects (name, description, path, created_at, updated_at, id_photo_count, "
          "group_face_count) VALUES (?, NULL, '', ?, ?, 0, 0)")
        .bind(1, name)
        .bind(2, now)
        .bind(3, now)
        .run();
    return db.lastInsertRowId();
  });
  const std::int64_t projectId = co_await inserting;
  auto locating = AppPaths::projectPathById(kTool, projectId);
  const QString folder = co_await locating;
  auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
  co_await preparing;
  auto subfolders = AppPaths::ensureProjectDirs(kTool, folder);
  co_await subfolders;
  auto storing = _database.run([projectId, folder](SqliteConnection& db) {
    db.prepare("UPDATE gpr_projects SET path = ? WHERE id = ?").bind(1, folder).bind(2, projectId).run();
  });
  co_await storing;
  co_return projectId;
}

// A null path keeps the stored one, through COALESCE.
QCoro::Task<> GprProjectRepository::writeName(std::int64_t projectId, QString name, std::optional<QString> path) {
  const std::int64_t now = nowMs();
  auto task = _database.run([projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("UPDATE gpr_projects SET name = ?, path = COALESCE(?, path), updated_at = ? WHERE id = ?");
    statement.bind(1, name);
    gpr_sql::bindOrNull(statement, 2, path);
    statement.bind(3, now).bind(4, projectId).run();
  });
  co_await task;
}

QCoro::Task<> GprProjectRepository::movedFolder(QString from, QString to) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  // With no folder to move, the target is simply created, so the path stored afterwards exists.
  if (!fileSystem.exists(from)) {
    auto creating = ensureAppDirectory(to);
    co_await creating;
    co_return;
  }
  // QDir::rename does not replace an existing target, so a leftover is removed first. The caller
  // must already have made sure that no other project stores that folder.
  if (fileSystem.exists(to)) valueOrThrow(fileSystem.removeRecursively(to));
  if (!QDir().rename(from, to)) {
    throw AppFileSystemException(QStringLiteral("无法移动项目目录: %1 -> %2").arg(from, to));
  }
}

QCoro::Task<> GprProjectRepository::rewriteStoredPaths(std::int64_t projectId, QString oldPrefix, QString newPrefix) {
  auto task = _database.run([projectId, oldPrefix = std::move(oldPrefix), newPrefix = std::move(newPrefix)](SqliteConnection& db) {
    rewritePrefix(db, "gpr_group_image", projectId, oldPrefix, newPrefix);
    rewritePrefix(db, "gpr_id_image", projectId, oldPrefix, newPrefix);
  });
  co_await task;
}

// A missing project or an unchanged name ends here without touching updated_at. Otherwise the
// folder's kind decides whether only the row changes or the folder moves too.
QCoro::Task<> GprProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  auto reading = getProject(projectId);
  const std::optional<GprProject> project = co_await reading;
  if (!project || project->name == newName) co_return;
  auto locating = GprProjectFolders::locate();
  const GprProjectFolders folders = co_await locating;
  if (GprProjectFolders::isIdBased(project->path) || sameGprFolder(project->path, folders.byId(projectId))) {
    auto renaming = writeName(projectId, newName, std::nullopt);
    co_await renaming;
    co_return;
  }
  const QString target = folders.byName(newName);
  // Different names can have the same safe form. The folder then stays, and it must not reach
  // movedFolder, which would delete the target before renaming.
  if (target == project->path) {
    auto renaming = writeName(projectId, newName, target);
    co_await renaming;
    co_return;
  }
  // Another project's folder is neither replaced nor shared: the project keeps its own.
  auto targetTaken = isFolderOfOtherProject(target, projectId);
  if (co_await targetTaken) {
    auto renaming = writeName(projectId, newName, std::nullopt);
    co_await renaming;
    co_return;
  }
  // The move comes first, so if it throws, the row and the photo paths still name the old folder.
  auto moving = movedFolder(project->path, target);
  co_await moving;
  auto renaming = writeName(projectId, newName, target);
  co_await renaming;
  // The project copy read at the start still holds the old path, which is the prefix to replace.
  auto rewriting = rewriteStoredPaths(projectId, project->path, target);
  co_await rewriting;
}

QCoro::Task<std::int64_t> GprProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<GprProject> project = co_await reading;
  if (!project) co_return 0;
  if (!project->path.isEmpty()) {
    // The project's own row still exists at this point, so its id is excepted. A folder that
    // another project also stores is left in place.
    auto sharing = isFolderOfOtherProject(project->path, projectId);
    if (!co_await sharing) {
      auto removing = AppPaths::deleteProjectDirAtPath(kTool, project->path);
      co_await removing;
    }
  }
  auto removingById = AppPaths::deleteProjectDirById(kTool, projectId);
  co_await removingById;
  // The name-based folder is tried as well, as it may exist beside the stored path.
  auto removingByName = AppPaths::deleteProjectDirByName(kTool, project->name, sharedCheck(projectId));
  co_await removingByName;
  // The row goes last: if a folder step throws, the project remains listed and can be deleted
  // again.
  auto deleting = _database.run([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM gpr_projects WHERE id = ?").bind(1, projectId).run();
    transaction.commit();
  });
  co_await deleting;
  co_return 1;
}
