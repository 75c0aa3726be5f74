/*
 * Binds the general folder functions of AppPaths to the pick tool, so callers pass ids and names
 * but not the tool. The coroutines await one AppPaths step or build on projectDataDir; they keep
 * no state between calls.
 */
#include "pick_photo/data/pp_project_folders.h"

namespace pp_folders {

QCoro::Task<QString> projectDataDir(std::int64_t projectId, QString projectName) {
  auto resolving = AppPaths::resolveProjectPath(kTool, projectId, std::move(projectName));
  co_return co_await resolving;
}

// Built on the resolved data folder, so a project still living in its name-based folder gets its
// watermark path there, not under an id-based folder that does not exist.
QCoro::Task<QString> projectWatermarkDir(std::int64_t projectId, QString projectName) {
  auto resolving = projectDataDir(projectId, std::move(projectName));
  co_return AppPaths::projectSubdir(co_await resolving, app_project_subdirs::kWatermark);
}

QCoro::Task<QString> presetWatermarkDir(std::int64_t presetId) {
  auto locating = AppPaths::getPickPresetWatermarkDir(presetId);
  co_return co_await locating;
}

QCoro::Task<> ensureProjectsRoot() {
  auto ensuring = AppPaths::ensureProjectsRoot(kTool);
  co_await ensuring;
}

// Goes by the id alone, unlike projectDataDir: an existing name-based folder does not divert the
// creation.
QCoro::Task<> ensureIdBasedDataDirs(std::int64_t projectId) {
  auto locating = AppPaths::projectPathById(kTool, projectId);
  const QString folder = co_await locating;
  auto making = AppPaths::ensureProjectDirs(kTool, folder);  // with the tool's "watermark" subfolder
  co_await making;
}

QCoro::Task<> deleteDataDirById(std::int64_t projectId) {
  auto removing = AppPaths::deleteProjectDirById(kTool, projectId);
  co_await removing;
}

QCoro::Task<> deleteDataDirByName(QString projectName, AppPaths::SharedFolderCheck isShared) {
  auto removing = AppPaths::deleteProjectDirByName(kTool, std::move(projectName), std::move(isShared));
  co_await removing;
}

}  // namespace pp_folders
