// Smart pick project rows and their directories: the sanitised project name under the smart pick projects
// root. Database and move failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/tool_project_folders.h"
#include "smart_pick/data/sp_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT SpProjectRepository {
 public:
  explicit SpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first.
  QCoro::Task<std::vector<SpProject>> getAllProjects();
  QCoro::Task<std::optional<SpProject>> getProject(std::int64_t projectId);
  // Makes the name's directory when missing (another project's of the same sanitised name is shared);
  // the new id.
  QCoro::Task<std::int64_t> createProject(QString name, SpSmartPickSettings settings);
  // Moves the directory to the new name's; when that directory exists already, both stay as they are and
  // only the name changes.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // Writes every column of the record; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(SpProject project);
  // 1 when the project existed, else 0. Its directory goes only when it lies inside the projects root and
  // no other project names it; a failure to delete it is logged and the row goes regardless.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId);
  // Recounts the project's photos and those with no mark.
  QCoro::Task<> updateProjectStats(std::int64_t projectId);
  QCoro::Task<> startPickSession(std::int64_t projectId);
  QCoro::Task<> stopPickSession(std::int64_t projectId);
  QCoro::Task<> completePickSession(std::int64_t projectId);

 private:
  QCoro::Task<std::vector<SpProject>> query(const char* sql, std::optional<std::int64_t> projectId);
  QCoro::Task<> setSession(const char* assignments, std::int64_t projectId);
  std::int64_t nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
  ToolProjectFolders _folders;
};
