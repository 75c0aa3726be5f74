/*
 * Stores projects in ogp_projects and keeps the path of each row in step with the folder on disk.
 * The static methods do the SQL on a caller's connection, and the coroutine forms run them as
 * database tasks. Reading a project may correct its stored path, so reads take the write route
 * too. Before a folder is removed or moved, the other rows are asked whether they name it, because
 * projects can share one.
 */
#include "optimal_group_photo/data/ogp_project_repository.h"

#include <QDir>

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_sql.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/app_platform_paths.h"

namespace {

// Both sides are normalised, so two spellings of one folder that normalise alike count as the
// same.
bool sameOgpFolder(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

// The project's folder on disk: its id-based folder, else its name's folder unless another row names that
// one, else the stored folder while it exists in the projects root (a rename that could not move it), else
// the id-based path.
QString ogpResolvedFolder(SqliteConnection& db, const OgpProject& project, const OgpProjectFolders& folders) {
  const QString byId = folders.byId(project.id);
  const QString resolved = folders.resolve(project.id, project.name);
  // resolve also answers with the id folder when it found nothing, so the directory is checked
  // again before the answer is accepted.
  if (resolved == byId && AppFileSystem::current().isDirectory(byId)) return byId;
  // Two projects with the same name lead to the same name folder; the one whose row does not name
  // it must not take it over.
  if (resolved != byId && !OgpProjectRepository::isFolderOfOtherProject(db, resolved, project.id)) return resolved;
  // The added slash keeps a sibling out: "/p/root2/x" does not start with "/p/root/".
  const bool storedInRoot = normalizeAppPath(project.path).startsWith(normalizeAppPath(folders.root) + u'/');
  if (storedInRoot && AppFileSystem::current().isDirectory(project.path)) return project.path;
  return byId;
}

std::vector<OgpProject> ogpProjectsWithResolvedPaths(SqliteConnection& db, SqliteStatement& statement,
                                                      const OgpProjectFolders& folders) {
  // The rows are read into a vector first, so the updates below do not change the table while the
  // SELECT is still stepping through it.
  std::vector<OgpProject> projects = ogp_sql::records<OgpProject>(statement);
  for (OgpProject& project : projects) {
    const QString resolved = ogpResolvedFolder(db, project, folders);
    // Rows that are already right cause no write.
    if (resolved == project.path) continue;
    OgpProjectChanges changes;
    changes.path = resolved;
    project = project.copyWith(changes);
    // Only the path differs in the copy, so updated_at keeps its value and a corrected folder does
    // not count as an edit.
    OgpProjectRepository::updateProject(db, project);
  }
  return projects;
}

}  // namespace

OgpProjectRepository::OgpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t OgpProjectRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

std::optional<OgpProject> OgpProjectRepository::getProject(SqliteConnection& db, std::int64_t projectId,
                                                           const OgpProjectFolders& folders) {
  SqliteStatement statement = db.prepare("SELECT * FROM ogp_projects WHERE id = ?");
  statement.bind(1, projectId);
  std::vector<OgpProject> projects = ogpProjectsWithResolvedPaths(db, statement, folders);
  if (projects.empty()) return std::nullopt;
  return std::move(projects.front());
}

// Writes each column except the id, so pass a project that was read just before: counts or a
// primary photo stored since then are replaced by the values in the struct. The result is 0 when
// no row has the id.
std::int64_t OgpProjectRepository::updateProject(SqliteConnection& db, const OgpProject& project) {
  SqliteStatement statement = db.prepare(
      "UPDATE ogp_projects SET name = ?, description = ?, path = ?, created_at = ?, updated_at = ?, image_count = ?, "
      "person_count = ?, cluster_count = ?, is_clustered = ?, primary_image_id = ?, auto_detect_closed_eye = ? "
      "WHERE id = ?");
  statement.bind(1, project.name);
  ogp_sql::bindOrNull(statement, 2, project.description);
  statement.bind(3, project.path)
      .bind(4, project.createdAt)
      .bind(5, project.updatedAt)
      .bind(6, project.imageCount)
      .bind(7, project.personCount)
      .bind(8, project.clusterCount)
      .bind(9, project.isClustered ? 1 : 0);
  ogp_sql::bindOrNull(statement, 10, project.primaryImageId);
  statement.bind(11, project.autoDetectClosedEye ? 1 : 0).bind(12, project.id).run();
  return ogp_sql::rowsChanged(db);
}

// Clusters without faces are left out of both cluster counts, and isolated ones out of the
// persons, where a NULL is_isolated means not isolated. With five clusters, one without faces and
// another isolated, cluster_count is 4 and person_count is 3.
void OgpProjectRepository::updateProjectStats(SqliteConnection& db, std::int64_t projectId, std::int64_t nowMs) {
  const auto count = [&db, projectId](const char* sql) { return ogp_sql::firstInt(db, sql, projectId).value_or(0); };
  const std::int64_t images = count("SELECT COUNT(*) as c FROM ogp_images WHERE project_id = ? AND is_deleted = 0");
  const std::int64_t clusters = count(
      "SELECT COUNT(*) FROM ogp_clusters c WHERE c.project_id = ? AND EXISTS (SELECT 1 FROM ogp_faces f "
      "JOIN ogp_images i ON f.image_id = i.id WHERE f.cluster_id = c.id)");
  const std::int64_t persons = count(
      "SELECT COUNT(*) FROM ogp_clusters c WHERE c.project_id = ? AND IFNULL(c.is_isolated, 0) = 0 AND EXISTS "
      "(SELECT 1 FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id WHERE f.cluster_id = c.id)");
  // Unlike a corrected folder, a recount moves updated_at.
  db.prepare("UPDATE ogp_projects SET image_count = ?, person_count = ?, cluster_count = ?, updated_at = ? WHERE id = ?")
      .bind(1, images)
      .bind(2, persons)
      .bind(3, clusters)
      .bind(4, nowMs)
      .bind(5, projectId)
      .run();
}

// Goes through the rows in code because the stored paths have to be normalised before they are
// compared, which an equality test in SQL would not do. Without an excepted id each row counts.
bool OgpProjectRepository::isFolderOfOtherProject(SqliteConnection& db, const QString& folder,
                                                  std::optional<std::int64_t> exceptProjectId) {
  SqliteStatement statement = db.prepare("SELECT id, path FROM ogp_projects");
  while (statement.step()) {
    if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
    if (sameOgpFolder(statement.text(1), folder)) return true;
  }
  return false;
}

QCoro::Task<std::vector<OgpProject>> OgpProjectRepository::getAllProjects() {
  auto locating = OgpProjectFolders::locate();
  // The root is located before the database task, since the lambda below is a plain function and
  // cannot await.
  const OgpProjectFolders folders = co_await locating;
  // A write, as a read may store a corrected folder.
  auto task = _database.runWrite([folders](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT * FROM ogp_projects ORDER BY created_at DESC");
    return ogpProjectsWithResolvedPaths(db, statement, folders);
  });
  co_return co_await task;
}

QCoro::Task<std::optional<OgpProject>> OgpProjectRepository::getProject(std::int64_t projectId) {
  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  auto task = _database.runWrite(
      [projectId, folders](SqliteConnection& db) { return getProject(db, projectId, folders); });
  co_return co_await task;
}

QCoro::Task<std::int64_t> OgpProjectRepository::updateProject(OgpProject project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) { return updateProject(db, project); });
  co_return co_await task;
}

QCoro::Task<> OgpProjectRepository::updateProjectStats(std::int64_t projectId) {
  // Read before the task is handed over, so the time stored is that of the call and not of the
  // moment the database gets to it.
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) { updateProjectStats(db, projectId, now); });
  co_await task;
}

QCoro::Task<bool> OgpProjectRepository::isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([folder = std::move(folder), exceptProjectId](SqliteConnection& db) {
    return isFolderOfOtherProject(db, folder, exceptProjectId);
  });
  co_return co_await task;
}

QCoro::Task<> OgpProjectRepository::setPrimaryImageId(std::int64_t projectId, std::optional<std::int64_t> imageId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, imageId, now](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("UPDATE ogp_projects SET primary_image_id = ?, updated_at = ? WHERE id = ?");
    // None is bound as NULL and so clears the choice.
    ogp_sql::bindOrNull(statement, 1, imageId);
    statement.bind(2, now).bind(3, projectId).run();
  });
  co_await task;
}

// The folder is taken by value because it is used again after the first await, when a caller's
// string might be gone. The project's own row is excepted from the check, or it would always
// protect its own folder.
QCoro::Task<> OgpProjectRepository::deleteUnlessShared(QString folder, std::int64_t projectId) {
  auto sharing = isFolderOfOtherProject(folder, projectId);
  if (co_await sharing) co_return;
  auto removing = AppPaths::deleteProjectDirAtPath(app_project_tools::kOptimalGroupPhoto, folder);
  co_await removing;
}

// The folder is named after the id, which exists only once the row is inserted. So the row starts
// with an empty path, the folder is made, and a second write stores the path. If making the folder
// throws, the row stays with its empty path, and the next read stores the one that
// ogpResolvedFolder picks.
QCoro::Task<std::int64_t> OgpProjectRepository::createProject(bool autoDetectClosedEye, QString name) {
  auto ensuring = AppPaths::ensureProjectsRoot(app_project_tools::kOptimalGroupPhoto);
  co_await ensuring;
  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  // A leftover of the older layout under this name goes, unless a project still names it.
  auto clearing = deleteUnlessShared(folders.byName(name), 0);
  co_await clearing;
  const std::int64_t now = nowMs();
  auto inserting = _database.runWrite([name, autoDetectClosedEye, now](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO ogp_projects (name, description, path, created_at, updated_at, image_count, person_count, "
          "cluster_count, is_clustered, primary_image_id, auto_detect_closed_eye) "
          "VALUES (?, NULL, '', ?, ?, 0, 0, 0, 0, NULL, ?)")
        .bind(1, name)
        .bind(2, now)
        .bind(3, now)
        .bind(4, autoDetectClosedEye ? 1 : 0)
        .run();
    return db.lastInsertRowId();
  });
  const std::int64_t projectId = co_await inserting;
  const QString folder = folders.byId(projectId);
  auto sharing = isFolderOfOtherProject(folder, projectId);
  // A folder that another row already names is only ensured to exist; the fresh preparation is
  // kept for one that no other project names.
  if (co_await sharing) {
    auto making = ensureAppDirectory(folder);
    co_await making;
  } else {
    auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
    co_await preparing;
  }
  auto storing = _database.runWrite([projectId, folder](SqliteConnection& db) {
    db.prepare("UPDATE ogp_projects SET path = ? WHERE id = ?").bind(1, folder).bind(2, projectId).run();
  });
  co_await storing;
  co_return projectId;
}

// Name and path change in one UPDATE, so a reader never sees the new name with the old path of a
// moved folder. A path of none is bound as NULL, and COALESCE then keeps the stored one.
QCoro::Task<> OgpProjectRepository::writeNameAndPath(std::int64_t projectId, QString name, std::optional<QString> path) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("UPDATE ogp_projects SET name = ?, path = COALESCE(?, path), updated_at = ? WHERE id = ?");
    statement.bind(1, name);
    ogp_sql::bindOrNull(statement, 2, path);
    statement.bind(3, now).bind(4, projectId).run();
  });
  co_await task;
}

// None means that only the name may change. That is so when the folder is already the target, when
// another project names the target, which the move would replace, and when another project shares
// the present folder, which the move would take away from it.
QCoro::Task<std::optional<QString>> OgpProjectRepository::renameTarget(OgpProject project, QString target) {
  if (sameOgpFolder(target, project.path)) co_return std::nullopt;
  auto targetTaken = isFolderOfOtherProject(target, project.id);
  if (co_await targetTaken) co_return std::nullopt;
  auto ownShared = isFolderOfOtherProject(project.path, project.id);
  if (co_await ownShared) co_return std::nullopt;
  co_return target;
}

QCoro::Task<> OgpProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  // getProject corrects the stored path first, so the rename starts from the folder that was
  // resolved on disk.
  auto reading = getProject(projectId);
  const std::optional<OgpProject> project = co_await reading;
  // An unchanged name ends here, without moving updated_at.
  if (!project || project->name == newName) co_return;
  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  // An id-based folder does not depend on the name, so nothing has to move on disk.
  if (OgpProjectFolders::isIdBased(project->path) || sameOgpFolder(project->path, folders.byId(projectId))) {
    auto renaming = writeNameAndPath(projectId, newName, std::nullopt);
    co_await renaming;
    co_return;
  }
  auto targeting = renameTarget(*project, folders.byName(newName));
  const std::optional<QString> target = co_await targeting;
  // The row keeps a folder that no longer matches its name; ogpResolvedFolder goes on accepting it
  // while it exists in the projects root.
  if (!target) {
    auto renaming = writeNameAndPath(projectId, newName, std::nullopt);
    co_await renaming;
    co_return;
  }
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.exists(project->path)) {
    // A leftover at the target would make the rename fail. It can go, as renameTarget found no
    // other row that names it.
    if (fileSystem.exists(*target)) valueOrThrow(fileSystem.removeRecursively(*target));
    // The folder moves before the row is written, so a failed move throws with the old name and
    // path still stored.
    if (!QDir().rename(project->path, *target)) {
      throw AppFileSystemException(QStringLiteral("无法移动项目目录: %1 -> %2").arg(project->path, *target));
    }
  } else {
    // There is nothing to move, so the project gets an empty folder under its new name.
    auto creating = ensureAppDirectory(*target);
    co_await creating;
  }
  auto renaming = writeNameAndPath(projectId, newName, *target);
  co_await renaming;
}

// The folders go before the row: if removing one throws, the row is still there and the deletion
// can be started again. The result tells whether the project was found, 1 or 0.
QCoro::Task<std::int64_t> OgpProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<OgpProject> project = co_await reading;
  if (!project) co_return 0;
  auto locating = OgpProjectFolders::locate();
  const OgpProjectFolders folders = co_await locating;
  // Covers the stored folder and both naming layouts, so a leftover of either goes too. Each is
  // checked on its own, and one that another project names stays.
  for (const QString& folder : {project->path, folders.byId(projectId), folders.byName(project->name)}) {
    auto removing = deleteUnlessShared(folder, projectId);
    co_await removing;
  }
  auto removingRow = _database.runWrite([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM ogp_projects WHERE id = ?").bind(1, projectId).run();
    transaction.commit();
  });
  co_await removingRow;
  co_return 1;
}
