// Roster projects (gpr_projects) and their folders. Database failures reach the caller as exceptions; a
// missing project is no error. A name-based folder that another project's stored path names is never
// cleared, replaced or moved. Every statement runs on the database thread without the global write lock.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_project.h"
#include "group_photo_roster/data/gpr_project_folders.h"
#include "utils/app_clock.h"
#include "utils/app_paths.h"

class AppDatabase;

class APP_EXPORT GprProjectRepository {
 public:
  explicit GprProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first; a record whose folder is found elsewhere is corrected, and the correction stored.
  QCoro::Task<std::vector<GprProject>> getAllProjects();
  QCoro::Task<std::optional<GprProject>> getProject(std::int64_t projectId);
  // Writes the eight columns of toMap; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(GprProject project);
  // Recounts the single photos and group faces.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  // A new project in a fresh id-based folder with an empty id_photos; its id.
  QCoro::Task<std::int64_t> createProject(QString name);
  // Id-based projects change only their row; a name-based one moves its folder to the new name's and
  // rewrites the stored paths inside it.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // 1 when the project existed (its folders and rows are gone), else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);
  // Whether a project other than `exceptProjectId` stores `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

 private:
  std::int64_t nowMs() const;
  AppPaths::SharedFolderCheck sharedCheck(std::optional<std::int64_t> exceptProjectId);
  QCoro::Task<> writeName(std::int64_t projectId, QString name, std::optional<QString> path);
  // Moves a name-based folder onto a leftover at the target, or makes the target when there is no folder.
  QCoro::Task<> movedFolder(QString from, QString to);
  QCoro::Task<> rewriteStoredPaths(std::int64_t projectId, QString oldPrefix, QString newPrefix);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
