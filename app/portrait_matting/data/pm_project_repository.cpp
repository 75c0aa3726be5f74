#include "portrait_matting/data/pm_project_repository.h"

#include <QDir>

#include "data/app_database.h"
#include "data/record_row.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/app_platform_paths.h"

namespace {

constexpr AppProjectTool kTool = app_project_tools::kPortraitMatting;

bool samePath(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

}  // namespace

PmProjectFolderTakenError::PmProjectFolderTakenError(const QString& folder)
    : std::runtime_error(QStringLiteral("项目文件夹已被其他项目使用: %1").arg(folder).toStdString()) {}

PmProjectRepository::PmProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t PmProjectRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<std::vector<PmProject>> PmProjectRepository::queryProjects(const char* sql,
                                                                       std::optional<std::int64_t> projectId) {
  auto task = _database.run([sql, projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    if (projectId) statement.bind(1, *projectId);
    std::vector<PmProject> projects;
    const StatementRecordRow row(statement);
    while (statement.step()) projects.push_back(PmProject::fromMap(row));
    return projects;
  });
  co_return co_await task;
}

QCoro::Task<PmProject> PmProjectRepository::withResolvedPath(PmProject project) {
  auto resolving = AppPaths::resolveProjectPath(kTool, project.id, project.name);
  const QString resolved = co_await resolving;
  if (resolved == project.path) co_return project;
  // Only the path: a whole-row write from a read would undo a selection stored meanwhile.
  auto storing = storePath(project.id, resolved);
  co_await storing;
  co_return project.copyWith({.path = resolved});
}

QCoro::Task<> PmProjectRepository::storePath(std::int64_t projectId, QString folder) {
  auto task = _database.runWrite([projectId, folder = std::move(folder)](SqliteConnection& db) {
    db.prepare("UPDATE pm_projects SET path = ? WHERE id = ?").bind(1, folder).bind(2, projectId).run();
  });
  co_await task;
}

QCoro::Task<std::vector<PmProject>> PmProjectRepository::getAllProjects() {
  auto query = queryProjects("SELECT * FROM pm_projects ORDER BY created_at DESC", std::nullopt);
  std::vector<PmProject> projects = co_await query;
  std::vector<PmProject> resolved;
  resolved.reserve(projects.size());
  for (PmProject& project : projects) {
    auto resolving = withResolvedPath(std::move(project));
    resolved.push_back(co_await resolving);
  }
  co_return resolved;
}

QCoro::Task<std::optional<PmProject>> PmProjectRepository::getProject(std::int64_t projectId) {
  auto query = queryProjects("SELECT * FROM pm_projects WHERE id = ?", projectId);
  std::vector<PmProject> projects = co_await query;
  if (projects.empty()) co_return std::nullopt;
  auto resolving = withResolvedPath(std::move(projects.front()));
  co_return co_await resolving;
}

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
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<> PmProjectRepository::updateProjectStats(std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    SqliteStatement count = db.prepare("SELECT COUNT(*) as count FROM pm_images WHERE project_id = ?");
    count.bind(1, projectId);
    const std::int64_t images = count.step() ? count.int64(0) : 0;
    db.prepare("UPDATE pm_projects SET image_count = ?, updated_at = ? WHERE id = ?")
        .bind(1, images)
        .bind(2, now)
        .bind(3, projectId)
        .run();
  });
  co_await task;
}

QCoro::Task<bool> PmProjectRepository::isFolderOfOtherProject(QString folder,
                                                              std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([folder = std::move(folder), exceptProjectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT id, path FROM pm_projects");
    while (statement.step()) {
      if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
      if (samePath(statement.text(1), folder)) return true;
    }
    return false;
  });
  co_return co_await task;
}

QCoro::Task<> PmProjectRepository::removeRow(std::int64_t projectId) {
  auto task = _database.runWrite([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM pm_projects WHERE id = ?").bind(1, projectId).run();
    transaction.commit();
  });
  co_await task;
}

QCoro::Task<std::int64_t> PmProjectRepository::createProject(QString name) {
  auto ensuring = AppPaths::ensureProjectsRoot(kTool);
  co_await ensuring;
  // A leftover folder of the older layout under this name goes, unless a project still uses it.
  auto clearing = AppPaths::deleteProjectDirByName(
      kTool, name, [this](const QString& folder) { return isFolderOfOtherProject(folder, std::nullopt); });
  co_await clearing;
  const std::int64_t now = nowMs();
  auto inserting = _database.runWrite([name, now](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO pm_projects (name, path, created_at, updated_at, image_count, current_selected_image_id) "
          "VALUES (?, '', ?, ?, 0, 0)")
        .bind(1, name)
        .bind(2, now)
        .bind(3, now)
        .run();
    return db.lastInsertRowId();
  });
  const std::int64_t projectId = co_await inserting;
  auto locating = AppPaths::projectPathById(kTool, projectId);
  const QString folder = co_await locating;
  // An older name-based project may be called "pm_<id>": its folder is this project's id-based one.
  auto sharing = isFolderOfOtherProject(folder, projectId);
  if (co_await sharing) {
    auto removing = removeRow(projectId);
    co_await removing;
    throw PmProjectFolderTakenError(folder);
  }
  auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
  co_await preparing;
  auto subfolders = AppPaths::ensureProjectDirs(kTool, folder);
  co_await subfolders;
  auto storing = storePath(projectId, folder);
  co_await storing;
  co_return projectId;
}

QCoro::Task<> PmProjectRepository::storeNameAndPath(std::int64_t projectId, QString name, QString path) {
  const std::int64_t now = nowMs();
  auto task =
      _database.runWrite([projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
        db.prepare("UPDATE pm_projects SET name = ?, path = ?, updated_at = ? WHERE id = ?")
            .bind(1, name)
            .bind(2, path)
            .bind(3, now)
            .bind(4, projectId)
            .run();
      });
  co_await task;
}

QCoro::Task<> PmProjectRepository::moveNameBasedFolder(const PmProject& project, QString target) {
  AppFileSystem& files = AppFileSystem::current();
  if (!files.exists(project.path)) {
    if (!files.exists(target)) {
      auto creating = ensureAppDirectory(target);
      co_await creating;
    }
    co_return;
  }
  // renameTarget has made sure that no other project uses the target: what stands there is a leftover.
  if (files.exists(target)) valueOrThrow(files.removeRecursively(target));
  if (!QDir().rename(project.path, target)) {
    throw AppFileSystemException(QStringLiteral("无法移动项目文件夹: %1 -> %2").arg(project.path, target));
  }
}

QCoro::Task<QString> PmProjectRepository::renameTarget(const PmProject& project, QString newName, QString idFolder) {
  auto naming = AppPaths::projectPathByName(kTool, std::move(newName));
  const QString byName = co_await naming;
  auto nameTaken = isFolderOfOtherProject(byName, project.id);
  if (!co_await nameTaken) co_return byName;
  // Another project's folder is never replaced or merged into: the project takes its id-based one.
  auto idTaken = isFolderOfOtherProject(idFolder, project.id);
  if (co_await idTaken) throw PmProjectFolderTakenError(idFolder);
  co_return idFolder;
}

QCoro::Task<> PmProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  auto reading = getProject(projectId);
  const std::optional<PmProject> project = co_await reading;
  if (!project || project->name == newName) co_return;
  auto locating = AppPaths::projectPathById(kTool, projectId);
  const QString idFolder = co_await locating;
  QString path = project->path;
  if (!AppPaths::isIdBasedProjectDir(kTool, path) && !samePath(path, idFolder)) {
    auto targeting = renameTarget(*project, newName, idFolder);
    const QString target = co_await targeting;
    if (!samePath(target, path)) {
      auto moving = moveNameBasedFolder(*project, target);
      co_await moving;
      path = target;
    }
  }
  auto storing = storeNameAndPath(projectId, newName, path);
  co_await storing;
}

QCoro::Task<> PmProjectRepository::deleteFolderUnlessShared(QString folder, std::int64_t projectId) {
  auto sharing = isFolderOfOtherProject(folder, projectId);
  if (co_await sharing) co_return;
  auto removing = AppPaths::deleteProjectDirAtPath(kTool, folder);
  co_await removing;
}

QCoro::Task<std::int64_t> PmProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<PmProject> project = co_await reading;
  if (!project) co_return 0;
  auto locatingId = AppPaths::projectPathById(kTool, projectId);
  const QString idFolder = co_await locatingId;
  auto locatingName = AppPaths::projectPathByName(kTool, project->name);
  const QString nameFolder = co_await locatingName;
  for (const QString& folder : {project->path, idFolder, nameFolder}) {
    auto removing = deleteFolderUnlessShared(folder, projectId);
    co_await removing;
  }
  auto removingRow = removeRow(projectId);
  co_await removingRow;
  co_return 1;
}
