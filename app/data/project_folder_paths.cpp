/*
 * Builds a project's two candidate folder paths and picks between them by asking the file system
 * which one exists.
 */
#include "data/project_folder_paths.h"

#include "utils/app_file_system.h"
#include "utils/join_path.h"

namespace project_folder_paths {

QString byId(const AppProjectTool& tool, const QString& root, std::int64_t projectId) {
  return joinPath(root, QLatin1String(tool.idPrefix) + QString::number(projectId));
}

QString byName(const QString& root, const QString& name) { return joinPath(root, AppPaths::sanitizeProjectDirName(name)); }

QString resolve(const QString& idFolder, const QString& nameFolder) {
  const AppFileSystem& fileSystem = AppFileSystem::current();
  if (fileSystem.isDirectory(idFolder)) return idFolder;
  if (fileSystem.isDirectory(nameFolder)) return nameFolder;
  // Neither folder exists yet, so a project without one gets the id-based path.
  return idFolder;
}

}  // namespace project_folder_paths
