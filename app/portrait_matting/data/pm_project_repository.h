// Matting projects (pm_projects) and their folders: "pm_<id>" for projects of this version, the safe form of
// the name for older ones. No operation deletes, replaces or moves onto a folder that another project's row
// names. Database failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "utils/app_clock.h"

class AppDatabase;

// The project's folder would be another project's.
class APP_EXPORT PmProjectFolderTakenError : public std::runtime_error {
 public:
  explicit PmProjectFolderTakenError(const QString& folder);
};

class APP_EXPORT PmProjectRepository {
 public:
  explicit PmProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first. Every read finds the folder again (id-based first) and stores a changed path.
  QCoro::Task<std::vector<PmProject>> getAllProjects();
  QCoro::Task<std::optional<PmProject>> getProject(std::int64_t projectId);
  // Writes the seven columns of the row; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(PmProject project);
  // Recounts the photos and stamps the change.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  // A new project with an empty id-based folder holding its cache folder; its id. Throws
  // PmProjectFolderTakenError (and stores nothing) when that folder is another project's.
  QCoro::Task<std::int64_t> createProject(QString name);
  // Id-based projects change only their row; name-based ones move their folder to the new name's, or to their
  // id-based one when that is another project's (PmProjectFolderTakenError when both are).
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // Removes the project's folders (never another project's) and its row with its photo rows; the source
  // photos stay. 1 when the project existed, else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);

  // Whether a project other than `exceptProjectId` records `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

 private:
  QCoro::Task<std::vector<PmProject>> queryProjects(const char* sql, std::optional<std::int64_t> projectId);
  QCoro::Task<PmProject> withResolvedPath(PmProject project);
  QCoro::Task<> storePath(std::int64_t projectId, QString folder);
  QCoro::Task<> storeNameAndPath(std::int64_t projectId, QString name, QString path);
  QCoro::Task<> removeRow(std::int64_t projectId);
  QCoro::Task<QString> renameTarget(const PmProject& project, QString newName, QString idFolder);
  QCoro::Task<> moveNameBasedFolder(const PmProject& project, QString target);
  QCoro::Task<> deleteFolderUnlessShared(QString folder, std::int64_t projectId);
  std::int64_t nowMs() const;

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
