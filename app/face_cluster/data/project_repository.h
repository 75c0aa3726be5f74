// Face-clustering projects (fc_projects) and their folders: each project's folder follows its row. Database
// failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT ProjectRepository {
 public:
  explicit ProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first; a row whose folder moved is rewritten with the folder found (see AppPaths::resolveProjectPath).
  QCoro::Task<std::vector<Project>> getAllProjects();
  QCoro::Task<std::optional<Project>> getProject(std::int64_t projectId);
  // Writes every column of the project's row; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(Project project);
  // A new project with an empty id-based folder; its id.
  QCoro::Task<std::int64_t> createProject(QString name, std::optional<QString> description);
  // Id-based projects change only their row; older name-based ones move their folder along. A rename
  // never lands on a folder that exists already: the project then moves to its id-based folder.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // Removes the project's folders (never one another project records) and its row with everything that
  // hangs on it; 1 when the project existed, else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);
  // Recounts photos, clusters and persons.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  QCoro::Task<> updateFileNameAutoNamedFlag(std::int64_t projectId, bool flag);

  // Whether a project other than `exceptProjectId` records `folder` as its folder: such a folder is shared
  // and must be kept when this project lets go of it.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

 private:
  QCoro::Task<Project> withResolvedPath(Project project);
  QCoro::Task<> storePath(std::int64_t projectId, QString folder);
  QCoro::Task<std::vector<Project>> queryProjects(std::string sql, std::optional<std::int64_t> projectId);
  QCoro::Task<> setNameAndPath(std::int64_t projectId, QString name, std::optional<QString> path);
  // The folder a name-based project moves to when renamed.
  QCoro::Task<QString> renameTarget(const Project& project, QString newName);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
