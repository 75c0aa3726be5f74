// The folder rules that every tool's project repository shares: the folder of a project is found again on
// every read ("<prefix><id>" first, the safe form of the name for older projects), creation takes a fresh
// id-based folder, renaming moves only name-based folders, and deletion removes the project's folders. No
// operation deletes, replaces or moves onto a folder that another project's row names.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app_export.h"
#include "utils/app_clock.h"
#include "utils/app_paths.h"

class AppDatabase;

// The project's folder would be another project's.
class APP_EXPORT ProjectFolderTakenError : public std::runtime_error {
 public:
  explicit ProjectFolderTakenError(const QString& folder);
};

// What a project row holds of its folder.
struct ToolProjectFolderRow {
  std::int64_t id = 0;
  QString name{};
  QString path{};
};

class APP_EXPORT ToolProjectFolders {
 public:
  // `table` has the columns id, name, path and updated_at.
  ToolProjectFolders(AppDatabase& database, AppProjectTool tool, const char* table, std::shared_ptr<AppClock> clock);

  // Whether a project other than `exceptProjectId` records `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId);
  // The folder found again; a changed one is stored (only the path: a whole-row write from a read would undo
  // a change stored meanwhile).
  QCoro::Task<QString> resolvedPath(ToolProjectFolderRow row);
  QCoro::Task<> storePath(std::int64_t projectId, QString folder);
  // Before a row is inserted: the projects root exists and a leftover name-based folder of the name that no
  // project uses is gone.
  QCoro::Task<> prepareForNewProject(QString name);
  // The new row's id-based folder, made fresh and empty. When another (older, name-based) project uses it,
  // the new row is deleted and ProjectFolderTakenError thrown.
  QCoro::Task<QString> claimIdFolder(std::int64_t projectId);
  // Id-based projects change only their name; name-based ones move their folder to the new name's, or to
  // their id-based one when that is another project's (ProjectFolderTakenError when both are).
  QCoro::Task<> rename(ToolProjectFolderRow row, QString newName);
  // The stored, id-based and name-based folders, each unless another project uses it.
  QCoro::Task<> deleteFolders(ToolProjectFolderRow row);
  // The row alone, in one transaction; the database's cascades take the rest.
  QCoro::Task<> deleteRow(std::int64_t projectId);

 private:
  QCoro::Task<QString> renameTarget(std::int64_t projectId, QString newName, QString idFolder);
  QCoro::Task<> moveNameBasedFolder(QString from, QString target);
  QCoro::Task<> storeNameAndPath(std::int64_t projectId, QString name, QString path);
  QString sql(const char* statement) const;

  AppDatabase& _database;
  AppProjectTool _tool;
  const char* _table;
  std::shared_ptr<AppClock> _clock;
};
