// The folders of pick projects and presets under the documents root: the generic project folders of
// AppPaths for the pick tool, and the watermark folders inside them.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"
#include "utils/app_paths.h"

namespace pp_folders {

inline constexpr AppProjectTool kTool = app_project_tools::kPickPhoto;

// <root>/vexilo_ai/pp_projects/pp_<id> when it exists, else the older name-based folder when that exists,
// else the id-based path. Nothing is created.
APP_EXPORT QCoro::Task<QString> projectDataDir(std::int64_t projectId, QString projectName);
// The project data folder's "watermark" subfolder; nothing is created.
APP_EXPORT QCoro::Task<QString> projectWatermarkDir(std::int64_t projectId, QString projectName);
// <root>/vexilo_ai/pp_pick_preset_watermark/<preset id>; nothing is created.
APP_EXPORT QCoro::Task<QString> presetWatermarkDir(std::int64_t presetId);
APP_EXPORT QCoro::Task<> ensureProjectsRoot();
// Creates the id-based data folder with its "watermark" subfolder.
APP_EXPORT QCoro::Task<> ensureIdBasedDataDirs(std::int64_t projectId);
// Delete the id-based, respectively the name-based, data folder when it exists inside the projects root;
// a name-based one stays while `isShared` says another project uses it. Failures are only logged.
APP_EXPORT QCoro::Task<> deleteDataDirById(std::int64_t projectId);
APP_EXPORT QCoro::Task<> deleteDataDirByName(QString projectName, AppPaths::SharedFolderCheck isShared);

}  // namespace pp_folders
