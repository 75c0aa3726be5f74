// The roster's project folders: "gpr_<id>", or the safe form of the name for projects of older versions.
#pragma once

#include "data/project_folder_paths.h"

using GprProjectFolders = ProjectFolderPaths<app_project_tools::kGroupPhotoRoster>;
