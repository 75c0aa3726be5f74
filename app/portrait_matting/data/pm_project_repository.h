// Matting projects (pm_projects) and their folders: "pm_<id>" with its cache folder for projects of this
// version, the safe form of the name for older ones (the shared rules of ToolProjectRepository). Database
// failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "data/tool_project_repository.h"
#include "portrait_matting/data/pm_project.h"
#include "utils/app_clock.h"

using PmProjectFolderTakenError = ProjectFolderTakenError;

class APP_EXPORT PmProjectRepository : public ToolProjectRepository<PmProject> {
 public:
  explicit PmProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Writes the seven columns of the row; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(PmProject project);
  // A new project with an empty id-based folder holding its cache folder; its id. Throws
  // PmProjectFolderTakenError (and stores nothing) when that folder is another project's.
  QCoro::Task<std::int64_t> createProject(QString name);
};
