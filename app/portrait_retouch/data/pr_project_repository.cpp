#include "portrait_retouch/data/pr_project_repository.h"

#include <QDir>

#include "data/app_database.h"
#include "data/record_row.h"
#include "portrait_retouch/data/pr_raw_preview_cache.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/app_platform_paths.h"

namespace {

constexpr AppProjectTool kTool = app_project_tools::kPortraitRetouch;

bool samePath(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

}  // namespace

PrProjectFolderTakenError::PrProjectFolderTakenError(const QString& folder)
    : std::runtime_error(QStringLiteral("项目文件夹已被其他项目使用: %1").arg(folder).toStdString()) {}

PrProjectRepository::PrProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : _database(database), _clock(std::move(clock)) {}

std::int64_t PrProjectRepository::nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

QCoro::Task<std::vector<PrProject>> PrProjectRepository::queryProjects(const char* sql,
                                                                       std::optional<std::int64_t> projectId) {
  auto task = _database.run([sql, projectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(sql);
    if (projectId) statement.bind(1, *projectId);
    std::vector<PrProject> projects;
    const StatementRecordRow row(statement);
    while (statement.step()) projects.push_back(PrProject::fromMap(row));
    return projects;
  });
  co_return co_await task;
}

QCoro::Task<PrProject> PrProjectRepository::withResolvedPath(PrProject project) {
  auto resolving = AppPaths::resolveProjectPath(kTool, project.id, project.name);
  const QString resolved = co_await resolving;
  if (resolved == project.path) co_return project;
  // Only the path: a whole-row write from a read would undo a selection stored meanwhile.
  auto storing = storePath(project.id, resolved);
  co_await storing;
  co_return project.copyWith({.path = resolved});
}

QCoro::Task<> PrProjectRepository::storePath(std::int64_t projectId, QString folder) {
  auto task = _database.runWrite([projectId, folder = std::move(folder)](SqliteConnection& db) {
    db.prepare("UPDATE pr_projects SET path = ? WHERE id = ?").bind(1, folder).bind(2, projectId).run();
  });
  co_await task;
}

QCoro::Task<std::vector<PrProject>> PrProjectRepository::getAllProjects() {
  auto query = queryProjects("SELECT * FROM pr_projects ORDER BY created_at DESC", std::nullopt);
  std::vector<PrProject> projects = co_await query;
  std::vector<PrProject> resolved;
  resolved.reserve(projects.size());
  for (PrProject& project : projects) {
    auto resolving = withResolvedPath(std::move(project));
    resolved.push_back(co_await resolving);
  }
  co_return resolved;
}

QCoro::Task<std::optional<PrProject>> PrProjectRepository::getProject(std::int64_t projectId) {
  auto query = queryProjects("SELECT * FROM pr_projects WHERE id = ?", projectId);
  std::vector<PrProject> projects = co_await query;
  if (projects.empty()) co_return std::nullopt;
  auto resolving = withResolvedPath(std::move(projects.front()));
  co_return co_await resolving;
}

QCoro::Task<std::int64_t> PrProjectRepository::updateProject(PrProject project) {
  auto task = _database.runWrite([project = std::move(project)](SqliteConnection& db) {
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
    return db.queryInt64("SELECT changes()").value_or(0);
  });
  co_return co_await task;
}

QCoro::Task<> PrProjectRepository::updateProjectStats(std::int64_t projectId) {
  const std::int64_t now = nowMs();
  auto task = _database.runWrite([projectId, now](SqliteConnection& db) {
    SqliteStatement count = db.prepare("SELECT COUNT(*) as count FROM pr_images WHERE project_id = ?");
    count.bind(1, projectId);
    const std::int64_t images = count.step() ? count.int64(0) : 0;
    db.prepare("UPDATE pr_projects SET image_count = ?, updated_at = ? WHERE id = ?")
        .bind(1, images)
        .bind(2, now)
        .bind(3, projectId)
        .run();
  });
  co_await task;
}

QCoro::Task<bool> PrProjectRepository::isFolderOfOtherProject(QString folder,
                                                              std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([folder = std::move(folder), exceptProjectId](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT id, path FROM pr_projects");
    while (statement.step()) {
      if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
      if (samePath(statement.text(1), folder)) return true;
    }
    return false;
  });
  co_return co_await task;
}

QCoro::Task<std::int64_t> PrProjectRepository::createProject(QString name) {
  auto ensuring = AppPaths::ensureProjectsRoot(kTool);
  co_await ensuring;
  // A leftover folder of the older layout under this name goes, unless a project still uses it.
  auto clearing = AppPaths::deleteProjectDirByName(
      kTool, name, [this](const QString& folder) { return isFolderOfOtherProject(folder, std::nullopt); });
  co_await clearing;
  const std::int64_t now = nowMs();
  auto inserting = _database.runWrite([name, now](SqliteConnection& db) {
    db.prepare(
          "INSERT INTO pr_projects (name, path, created_at, updated_at, image_count, current_selected_image_id, "
          "current_panel, realtime_color_adjust) VALUES (?, '', ?, ?, 0, 0, 1, 0)")
        .bind(1, name)
        .bind(2, now)
        .bind(3, now)
        .run();
    return db.lastInsertRowId();
  });
  const std::int64_t projectId = co_await inserting;
  auto locating = AppPaths::projectPathById(kTool, projectId);
  const QString folder = co_await locating;
  // An older name-based project may be called "pr_<id>": its folder is this project's id-based one.
  auto sharing = isFolderOfOtherProject(folder, projectId);
  if (co_await sharing) {
    auto removing = _database.runWrite([projectId](SqliteConnection& db) {
      db.prepare("DELETE FROM pr_projects WHERE id = ?").bind(1, projectId).run();
    });
    co_await removing;
    throw PrProjectFolderTakenError(folder);
  }
  auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
  co_await preparing;
  auto storing = storePath(projectId, folder);
  co_await storing;
  co_return projectId;
}

QCoro::Task<> PrProjectRepository::storeNameAndPath(std::int64_t projectId, QString name, QString path) {
  const std::int64_t now = nowMs();
  auto task =
      _database.runWrite([projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
        db.prepare("UPDATE pr_projects SET name = ?, path = ?, updated_at = ? WHERE id = ?")
            .bind(1, name)
            .bind(2, path)
            .bind(3, now)
            .bind(4, projectId)
            .run();
      });
  co_await task;
}

QCoro::Task<> PrProjectRepository::moveNameBasedFolder(const PrProject& project, QString target) {
  AppFileSystem& files = AppFileSystem::current();
  if (!files.exists(project.path)) {
    if (!files.exists(target)) {
      auto creating = ensureAppDirectory(target);
      co_await creating;
    }
    co_return;
  }
  if (files.exists(target)) valueOrThrow(files.removeRecursively(target));
  if (!QDir().rename(project.path, target)) {
    throw AppFileSystemException(QStringLiteral("无法移动项目文件夹: %1 -> %2").arg(project.path, target));
  }
}

QCoro::Task<QString> PrProjectRepository::renameTarget(const PrProject& project, QString newName, QString idFolder) {
  auto naming = AppPaths::projectPathByName(kTool, std::move(newName));
  const QString byName = co_await naming;
  auto nameTaken = isFolderOfOtherProject(byName, project.id);
  if (!co_await nameTaken) co_return byName;
  // Another project's folder is never replaced or merged into: the project takes its id-based one.
  auto idTaken = isFolderOfOtherProject(idFolder, project.id);
  if (co_await idTaken) throw PrProjectFolderTakenError(idFolder);
  co_return idFolder;
}

QCoro::Task<> PrProjectRepository::renameProject(std::int64_t projectId, QString newName) {
  auto reading = getProject(projectId);
  const std::optional<PrProject> project = co_await reading;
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

QCoro::Task<> PrProjectRepository::evictRawPreviews(const PrProject& project) {
  auto listing = _database.run([projectId = project.id](SqliteConnection& db) {
    SqliteStatement statement = db.prepare("SELECT id, path FROM pr_images WHERE project_id = ?");
    statement.bind(1, projectId);
    std::vector<std::int64_t> rawIds;
    while (statement.step()) {
      if (prIsCameraRawPath(statement.text(1))) rawIds.push_back(statement.int64(0));
    }
    return rawIds;
  });
  const std::vector<std::int64_t> rawIds = co_await listing;
  if (rawIds.empty()) co_return;
  evictCameraRawPreviewCacheForImageIds(rawIds, AppPaths::projectSubdir(project.path, app_project_subdirs::kCache));
}

QCoro::Task<> PrProjectRepository::deleteFolderUnlessShared(QString folder, std::int64_t projectId) {
  auto sharing = isFolderOfOtherProject(folder, projectId);
  if (co_await sharing) co_return;
  auto removing = AppPaths::deleteProjectDirAtPath(kTool, folder);
  co_await removing;
}

QCoro::Task<std::int64_t> PrProjectRepository::deleteProject(std::int64_t projectId) {
  auto reading = getProject(projectId);
  const std::optional<PrProject> project = co_await reading;
  if (!project) co_return 0;
  auto evicting = evictRawPreviews(*project);
  co_await evicting;
  auto locatingId = AppPaths::projectPathById(kTool, projectId);
  const QString idFolder = co_await locatingId;
  auto locatingName = AppPaths::projectPathByName(kTool, project->name);
  const QString nameFolder = co_await locatingName;
  for (const QString& folder : {project->path, idFolder, nameFolder}) {
    auto removing = deleteFolderUnlessShared(folder, projectId);
    co_await removing;
  }
  auto removingRow = _database.runWrite([projectId](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM pr_projects WHERE id = ?").bind(1, projectId).run();
    transaction.commit();
  });
  co_await removingRow;
  co_return 1;
}
