#include "face_cluster/data/project_repository.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include "data/app_database.h"
#include "face_cluster/data/fc_sql.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/app_platform_paths.h"

namespace {

bool samePath(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

void moveFolder(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                          std::filesystem::path(QFile::encodeName(to).toStdString()), error);
  if (error) throw AppFileSystemException(AppFsError{QStringLiteral("rename"), from, error});
}

}  // namespace

ProjectRepository::ProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

QCoro::Task<std::vector<Project>> ProjectRepository::queryProjects(std::string sql, std::optional<std::int64_t> projectId) {
  auto task = _database.run([sql = std::move(sql), projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    if (projectId) statement.bind(1, *projectId);
    return fc_sql::readAll<Project>(statement);
  });
  co_return co_await task;
}

QCoro::Task<Project> ProjectRepository::withResolvedPath(Project project) {
  auto resolving = AppPaths::resolveProjectPath(app_project_tools::kFaceCluster, project.id, project.name);
  const QString resolved = co_await resolving;
  if (resolved == project.path) co_return project;
  FcProjectChanges changes;
  changes.path = resolved;
  Project moved = project.copyWith(changes);
  // Only the path: a whole-row write from this read would undo a flag or count written meanwhile.
  auto writing = storePath(project.id, resolved);
  co_await writing;
  co_return moved;
}

QCoro::Task<> ProjectRepository::storePath(std::int64_t projectId, QString folder) {
  auto storing = _database.runWrite([projectId, folder = std::move(folder)](SqliteConnection& db) {
    db.prepare("UPDATE fc_projects SET path = ? WHERE id = ?").bind(1, folder).bind(2, projectId).run();
  });
  co_await storing;
}

QCoro::Task<std::vector<Project>> ProjectRepository::getAllProjects() {
  auto query = queryProjects("SELECT * FROM fc_projects ORDER BY created_at DESC", std::nullopt);
  std::vector<Project> projects = co_await query;
  std::vector<Project> resolved;
  resolved.reserve(projects.size());
  for (Project& project : projects) {
    auto resolving = withResolvedPath(std::move(project));
    resolved.push_back(co_await resolving);
  }
  co_return resolved;
}

QCoro::Task<std::optional<Project>> ProjectRepository::getProject(std::int64_t projectId) {
  auto query = queryProjects("SELECT * FROM fc_projects WHERE id = ?", projectId);
  std::vector<Project> projects = co_await query;
  if (projects.empty()) co_return std::nullopt;
  auto resolving = withResolvedPath(std::move(projects.front()));
  co_return co_await resolving;
}

QCoro::Task<std::int64_t> ProjectRepository::updateProject(Project project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "UPDATE fc_projects SET name = ?, description = ?, path = ?, created_at = ?, updated_at = ?, image_count = ?, "
        "person_count = ?, cluster_count = ?, is_clustered = ?, is_file_name_auto_named = ?, is_scene_split = ? "
        "WHERE id = ?");
    statement.bind(1, project.name);
    fc_sql::bindOptional(statement, 2, project.description);
    statement.bind(3, project.path)
        .bind(4, project.createdAt)
        .bind(5, project.updatedAt)
        .bind(6, project.imageCount)
        .bind(7, project.personCount)
        .bind(8, project.clusterCount)
        .bind(9, project.isClustered ? 1 : 0)
        .bind(10, project.isFileNameAutoNamed ? 1 : 0)
        .bind(11, project.isSceneSplit ? 1 : 0)
        .bind(12, project.id)
        .run();
    return fc_sql::changes(db);
  });
  co_return co_await task;
}

QCoro::Task<bool> ProjectRepository::isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([folder = std::move(folder), exceptProjectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT id, path FROM fc_projects");
    while (statement.step()) {
      if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
      if (samePath(statement.text(1), folder)) return true;
    }
    return false;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> ProjectRepository::createProject(QString name, std::optional<QString> description) {
  auto ensuring = AppPaths::ensureProjectsRoot(app_project_tools::kFaceCluster);
  co_await ensuring;
  // A leftover folder of the older layout under the new name goes, unless another project still uses it.
  auto clearing = AppPaths::deleteProjectDirByName(app_project_tools::kFaceCluster, name, [this](const QString& folder) {
    return isFolderOfOtherProject(folder, std::nullopt);
  });
  co_await clearing;
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto inserting = _database.runWrite([name, description, now](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO fc_projects (name, description, path, created_at, updated_at, image_count, person_count, "
        "cluster_count, is_clustered, is_file_name_auto_named, is_scene_split) VALUES (?, ?, '', ?, ?, 0, 0, 0, 0, 0, 0)");
    statement.bind(1, name);
    fc_sql::bindOptional(statement, 2, description);
    statement.bind(3, now).bind(4, now).run();
    return db.lastInsertRowId();
  });
  const std::int64_t projectId = co_await inserting;
  auto locating = AppPaths::projectPathById(app_project_tools::kFaceCluster, projectId);
  const QString folder = co_await locating;
  auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
  co_await preparing;
  auto storing = storePath(projectId, folder);
  co_await storing;
  co_return projectId;
}

QCoro::Task<> ProjectRepository::setNameAndPath(std::int64_t projectId, QString name, std::optional<QString> path) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("UPDATE fc_projects SET name = ?, path = COALESCE(?, path), updated_at = ? WHERE id = ?");
    statement.bind(1, name);
    fc_sql::bindOptional(statement, 2, path);
    statement.bind(3, now).bind(4, projectId).run();
  });
  co_await task;
}

QCoro::Task<QString> ProjectRepository::renameTarget(const Project& project, QString newName) {
  auto naming = AppPaths::projectPathByName(app_project_tools::kFaceCluster, std::move(newName));
  const QString byName = co_await naming;
  if (samePath(byName, project.path) || !AppFileSystem::current().exists(byName)) co_return byName;
  // The folder of the new name is taken (another project's, or a leftover): never merge into it.
  auto byId = AppPaths::projectPathById(app_project_tools::kFaceCluster, project.id);
  co_return co_await byId;
}

QCoro::Task<> ProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  auto reading = getProject(projectId);
  const std::optional<Project> project = co_await reading;
  if (!project || project->name == newName) co_return;
  auto locating = AppPaths::projectPathById(app_project_tools::kFaceCluster, projectId);
  const QString idFolder = co_await locating;
  if (AppPaths::isIdBasedProjectDir(app_project_tools::kFaceCluster, project->path) ||
      samePath(project->path, idFolder)) {
    auto renaming = setNameAndPath(projectId, newName, std::nullopt);
    co_await renaming;
    co_return;
  }
  auto targeting = renameTarget(*project, newName);
  const QString target = co_await targeting;
  if (!samePath(target, project->path)) {
    if (AppFileSystem::current().exists(project->path)) {
      moveFolder(project->path, target);
    } else if (!AppFileSystem::current().exists(target)) {
      auto creating = ensureAppDirectory(target);
      co_await creating;
    }
  }
  auto renaming = setNameAndPath(projectId, newName, target);
  co_await renaming;
}

QCoro::Task<std::int64_t> ProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<Project> project = co_await reading;
  if (!project) co_return 0;
  auto sharing = isFolderOfOtherProject(project->path, projectId);
  if (!co_await sharing) {
    auto removing = AppPaths::deleteProjectDirAtPath(app_project_tools::kFaceCluster, project->path);
    co_await removing;
  }
  auto removingById = AppPaths::deleteProjectDirById(app_project_tools::kFaceCluster, projectId);
  co_await removingById;
  auto removingByName = AppPaths::deleteProjectDirByName(
      app_project_tools::kFaceCluster, project->name,
      [this, projectId](const QString& folder) { return isFolderOfOtherProject(folder, projectId); });
  co_await removingByName;
  auto removingRow = _database.runWrite([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM fc_projects WHERE id = ?").bind(1, projectId).run();
    transaction.commit();
  });
  co_await removingRow;
  co_return 1;
}

QCoro::Task<> ProjectRepository::updateProjectStats(std::int64_t projectId) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    const auto count = [&db, projectId](const char* sql) { return fc_sql::scalar(db, sql, projectId).value_or(0); };
    const std::int64_t images = count("SELECT COUNT(*) FROM fc_images WHERE project_id = ? AND is_deleted = 0");
    const std::int64_t clusters = count("SELECT COUNT(*) FROM fc_clusters WHERE project_id = ?");
    const std::int64_t persons = count("SELECT COUNT(*) FROM fc_clusters WHERE project_id = ? AND is_isolated = 0");
    db.prepare("UPDATE fc_projects SET image_count = ?, cluster_count = ?, person_count = ?, updated_at = ? WHERE id = ?")
        .bind(1, images)
        .bind(2, clusters)
        .bind(3, persons)
        .bind(4, now)
        .bind(5, projectId)
        .run();
  });
  co_await task;
}

QCoro::Task<> ProjectRepository::updateFileNameAutoNamedFlag(std::int64_t projectId, bool flag) {
  const std::int64_t now = fc_sql::nowMs(*_clock);
  auto task = _database.runWrite([projectId, flag, now](SqliteConnection& db) {
    db.prepare("UPDATE fc_projects SET is_file_name_auto_named = ?, updated_at = ? WHERE id = ?")
        .bind(1, flag ? 1 : 0)
        .bind(2, now)
        .bind(3, projectId)
        .run();
  });
  co_await task;
}
