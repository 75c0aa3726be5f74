// The home frame's portrait matting pane as the running app builds it: the registry's project list
// controller, drops only while no dialog or page covers the home frame.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"
#include "portrait_matting/data/pm_project.h"

// The rail's index of the portrait matting pane.
inline constexpr int kPmPaneIndex = 8;

struct PmHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it); none:
  // opening does nothing.
  std::function<void(const PmProject& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the matting pane, for the rail's kPmPaneIndex; null when the registry holds no project list
// controller.
APP_EXPORT HomePaneBuilder pmHomePane(PmHomePaneDeps deps);
