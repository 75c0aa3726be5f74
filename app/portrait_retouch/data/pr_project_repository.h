// Retouch projects (pr_projects) and their folders: "pr_<id>" for projects of this version, the safe form
// of the name for older ones. No operation deletes, replaces or moves onto a folder that another project's
// row names. Database failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"
#include "utils/app_clock.h"

class AppDatabase;

// Creation stopped because the new project's folder is another project's.
class APP_EXPORT PrProjectFolderTakenError : public std::runtime_error {
 public:
  explicit PrProjectFolderTakenError(const QString& folder);
};

class APP_EXPORT PrProjectRepository {
 public:
  explicit PrProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first. Every read finds the folder again (id-based first) and stores a changed path.
  QCoro::Task<std::vector<PrProject>> getAllProjects();
  QCoro::Task<std::optional<PrProject>> getProject(std::int64_t projectId);
  // Writes the nine columns of the row; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(PrProject project);
  // Recounts the photos and stamps the change.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  // A new project with an empty id-based folder; its id. Throws PrProjectFolderTakenError (and stores
  // nothing) when that folder is another project's.
  QCoro::Task<std::int64_t> createProject(QString name);
  // Id-based projects change only their row; name-based ones move their folder to the new name's, or to
  // their id-based one when that is another project's (PrProjectFolderTakenError when both are).
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // Evicts the RAW previews, removes the project's folders (never another project's) and its row with its
  // photos; 1 when the project existed, else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);

  // Whether a project other than `exceptProjectId` records `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

 private:
  QCoro::Task<std::vector<PrProject>> queryProjects(const char* sql, std::optional<std::int64_t> projectId);
  QCoro::Task<PrProject> withResolvedPath(PrProject project);
  QCoro::Task<> storePath(std::int64_t projectId, QString folder);
  QCoro::Task<> storeNameAndPath(std::int64_t projectId, QString name, QString path);
  // The new name's folder, or the id-based one when another project has that; throws when both are taken.
  QCoro::Task<QString> renameTarget(const PrProject& project, QString newName, QString idFolder);
  QCoro::Task<> moveNameBasedFolder(const PrProject& project, QString target);
  QCoro::Task<> evictRawPreviews(const PrProject& project);
  QCoro::Task<> deleteFolderUnlessShared(QString folder, std::int64_t projectId);
  std::int64_t nowMs() const;

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
