// The home frame's portrait retouch pane as the running app builds it: the registry's project list
// controller, drops only while no dialog or page covers the home frame, and projects opened through
// `openProject`.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"
#include "portrait_retouch/data/pr_project.h"

// The rail's index of the portrait retouch pane.
inline constexpr int kPrPaneIndex = 4;

struct PrHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it); none:
  // opening does nothing.
  std::function<void(const PrProject& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the portrait retouch pane, for the rail's kPrPaneIndex; null when the registry holds no project
// list controller.
APP_EXPORT HomePaneBuilder prHomePane(PrHomePaneDeps deps);
