// The home frame's best group photo pane as the running app builds it: the registry's project list
// controller, drops only while no dialog or page covers the home frame, and the tutorial through the help
// links.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"

// The rail's index of the best group photo pane.
inline constexpr int kOgpPaneIndex = 3;

struct OgpHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it); none:
  // opening does nothing.
  std::function<void(const OgpProject& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the best group photo pane, for the rail's kOgpPaneIndex; null when the registry holds no project
// list controller (a sign-out found at its start).
APP_EXPORT HomePaneBuilder ogpHomePane(OgpHomePaneDeps deps);
