// A tool's project folders under its projects root: "<prefix><id>" for projects of this version, the safe form
// of the name for projects of the older layout. Found once per operation, so that a transaction can use them
// without waiting.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"
#include "utils/app_paths.h"

namespace project_folder_paths {

APP_EXPORT QString byId(const AppProjectTool& tool, const QString& root, std::int64_t projectId);
APP_EXPORT QString byName(const QString& root, const QString& name);
// `idFolder` when it exists, else `nameFolder` when it exists, else `idFolder`.
APP_EXPORT QString resolve(const QString& idFolder, const QString& nameFolder);

}  // namespace project_folder_paths

template <const AppProjectTool& kTool>
struct ProjectFolderPaths {
  QString root;

  static QCoro::Task<ProjectFolderPaths> locate() {
    auto locating = AppPaths::projectsRoot(kTool);
    ProjectFolderPaths folders;
    folders.root = co_await locating;
    co_return folders;
  }

  QString byId(std::int64_t projectId) const { return project_folder_paths::byId(kTool, root, projectId); }
  QString byName(const QString& name) const { return project_folder_paths::byName(root, name); }
  // The id-based folder when it exists, else the name-based one when it exists, else the id-based path.
  QString resolve(std::int64_t projectId, const QString& name) const {
    return project_folder_paths::resolve(byId(projectId), byName(name));
  }
  static bool isIdBased(const QString& path) { return AppPaths::isIdBasedProjectDir(kTool, path); }
};
