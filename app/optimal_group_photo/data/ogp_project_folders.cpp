/*
 * Finds a project's folder under the projects root of this tool. locate has to run first, since
 * the path functions join their names to the root it fetches. An existing id folder wins over one
 * named after the project.
 */
#include "optimal_group_photo/data/ogp_project_folders.h"

#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/join_path.h"

QCoro::Task<OgpProjectFolders> OgpProjectFolders::locate() {
  auto locating = AppPaths::projectsRoot(app_project_tools::kOptimalGroupPhoto);
  OgpProjectFolders folders;
  folders.root = co_await locating;
  co_return folders;
}

QString OgpProjectFolders::byId(std::int64_t projectId) const {
  return joinPath(root, QLatin1String(app_project_tools::kOptimalGroupPhoto.idPrefix) + QString::number(projectId));
}

QString OgpProjectFolders::byName(const QString& name) const { return joinPath(root, AppPaths::sanitizeProjectDirName(name)); }

// The result is a path and no proof that the folder exists: with neither folder on disk it is
// still the id folder, so a caller that needs a directory has to check, as ogpResolvedFolder does.
QString OgpProjectFolders::resolve(std::int64_t projectId, const QString& name) const {
  const AppFileSystem& fileSystem = AppFileSystem::current();
  const QString idFolder = byId(projectId);
  if (fileSystem.isDirectory(idFolder)) return idFolder;
  const QString nameFolder = byName(name);
  if (fileSystem.isDirectory(nameFolder)) return nameFolder;
  return idFolder;
}

bool OgpProjectFolders::isIdBased(const QString& path) {
  return AppPaths::isIdBasedProjectDir(app_project_tools::kOptimalGroupPhoto, path);
}
