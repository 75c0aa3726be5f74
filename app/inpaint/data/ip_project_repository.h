// Inpaint projects (ip_projects) and their folders: "ip_<id>" with its edits and cache folders for projects
// of this version, the safe form of the name for older ones (the shared rules of ToolProjectRepository, which
// never remove or take over a folder that another project's row names). Database failures reach the caller
// as exceptions; a missing project is no error.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "data/tool_project_repository.h"
#include "inpaint/data/ip_project.h"
#include "utils/app_clock.h"

class APP_EXPORT IpProjectRepository : public ToolProjectRepository<IpProject> {
 public:
  explicit IpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // A new project with no photos, nothing selected and the default brush, in an empty id-based folder
  // holding its edits and cache folders; its id. Throws ProjectFolderTakenError (and stores nothing) when
  // that folder is another project's.
  QCoro::Task<std::int64_t> createProject(QString name);
};
