/*
 * Works out where a roster project's folder lies under the projects root. The root is located
 * once, asynchronously, and the path methods then build on that value.
 */
#include "group_photo_roster/data/gpr_project_folders.h"

#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/join_path.h"

QCoro::Task<GprProjectFolders> GprProjectFolders::locate() {
  auto locating = AppPaths::projectsRoot(app_project_tools::kGroupPhotoRoster);
  GprProjectFolders folders;
  folders.root = co_await locating;
  co_return folders;
}

QString GprProjectFolders::byId(std::int64_t projectId) const {
  return joinPath(root, QLatin1String(app_project_tools::kGroupPhotoRoster.idPrefix) + QString::number(projectId));
}

QString GprProjectFolders::byName(const QString& name) const { return joinPath(root, AppPaths::sanitizeProjectDirName(name)); }

// The id folder wins when both exist. When neither does, the id folder is still returned: with
// root "/r" and id 7 the answer is "/r/gpr_7", so callers must not take the result as proof that
// the folder exists.
QString GprProjectFolders::resolve(std::int64_t projectId, const QString& name) const {
  const AppFileSystem& fileSystem = AppFileSystem::current();
  const QString idFolder = byId(projectId);
  if (fileSystem.isDirectory(idFolder)) return idFolder;
  const QString nameFolder = byName(name);
  if (fileSystem.isDirectory(nameFolder)) return nameFolder;
  return idFolder;
}

bool GprProjectFolders::isIdBased(const QString& path) {
  return AppPaths::isIdBasedProjectDir(app_project_tools::kGroupPhotoRoster, path);
}
