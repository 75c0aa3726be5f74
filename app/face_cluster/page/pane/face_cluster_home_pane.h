// The home frame's face-clustering pane as the running app builds it: the registry's project list
// controller, drops only while no dialog or page covers the home frame, and the tutorial through the help
// links.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/data/fc_project.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"

// The rail's index of the face-clustering pane.
inline constexpr int kFaceClusterPaneIndex = 1;

struct FcHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it).
  std::function<void(const Project& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the face-clustering pane, for the rail's kFaceClusterPaneIndex.
APP_EXPORT HomePaneBuilder faceClusterHomePane(FcHomePaneDeps deps);
