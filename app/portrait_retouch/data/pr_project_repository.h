// Retouch projects (pr_projects) and their folders: "pr_<id>" for projects of this version, the safe form
// of the name for older ones. No operation deletes, replaces or moves onto a folder that another project's
// row names. Database failures reach the caller as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "data/tool_project_repository.h"
#include "portrait_retouch/data/pr_project.h"
#include "utils/app_clock.h"

class AppDatabase;

// Creation stopped because the new project's folder is another project's.
using PrProjectFolderTakenError = ProjectFolderTakenError;

class APP_EXPORT PrProjectRepository : public ToolProjectRepository<PrProject> {
 public:
  explicit PrProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Writes the nine columns of the row; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(PrProject project);
  // A new project with an empty id-based folder; its id. Throws PrProjectFolderTakenError (and stores
  // nothing) when that folder is another project's.
  QCoro::Task<std::int64_t> createProject(QString name);

 private:
  // Evicts the RAW previews of the project's photos before its folders go.
  QCoro::Task<> beforeDelete(const PrProject& project) override;
};
