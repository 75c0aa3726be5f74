// The best group photo's project folders: "ogp_<id>", or the safe form of the name for older projects.
#pragma once

#include "data/project_folder_paths.h"

using OgpProjectFolders = ProjectFolderPaths<app_project_tools::kOptimalGroupPhoto>;
