// Best-group projects (ogp_projects) and their folders. Database failures reach the caller as exceptions; a
// missing project is no error. A folder that another project's row names is never deleted, replaced or moved.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/data/ogp_project_folders.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT OgpProjectRepository {
 public:
  explicit OgpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first. Every read checks the folder: a row whose folder is found elsewhere is corrected, and the
  // correction is stored.
  QCoro::Task<std::vector<OgpProject>> getAllProjects();
  QCoro::Task<std::optional<OgpProject>> getProject(std::int64_t projectId);
  // Writes every column; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(OgpProject project);
  // Recounts photos, clusters and persons.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  // A new project in a fresh id-based folder; its id.
  QCoro::Task<std::int64_t> createProject(bool autoDetectClosedEye, QString name);
  // Id-based projects change only their row; name-based ones move their folder to the new name's, unless
  // that folder is another project's or their own is shared: then only the name changes.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // 1 when the project existed (its folders and row are gone), else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);
  QCoro::Task<> setPrimaryImageId(std::int64_t projectId, std::optional<std::int64_t> imageId);
  // Whether a project other than `exceptProjectId` records `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);

  // The same on a caller's connection (inside its transaction).
  static std::optional<OgpProject> getProject(SqliteConnection& db, std::int64_t projectId,
                                              const OgpProjectFolders& folders);
  static std::int64_t updateProject(SqliteConnection& db, const OgpProject& project);
  static void updateProjectStats(SqliteConnection& db, std::int64_t projectId, std::int64_t nowMs);
  static bool isFolderOfOtherProject(SqliteConnection& db, const QString& folder,
                                     std::optional<std::int64_t> exceptProjectId);

 private:
  std::int64_t nowMs() const;
  QCoro::Task<> deleteUnlessShared(QString folder, std::int64_t projectId);
  QCoro::Task<> writeNameAndPath(std::int64_t projectId, QString name, std::optional<QString> path);
  // Where a name-based project's folder goes on rename; none when it stays.
  QCoro::Task<std::optional<QString>> renameTarget(OgpProject project, QString target);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
