// The home frame's smart pick pane as the running app builds it: the registry's project list controller,
// drops only while no dialog or page covers the home frame.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"
#include "smart_pick/data/sp_project.h"

// The rail's index of the smart pick pane.
inline constexpr int kSpPaneIndex = 5;

struct SpHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it); none:
  // opening does nothing.
  std::function<void(const SpProject& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the smart pick pane, for the rail's kSpPaneIndex; null when the registry holds no project list
// controller.
APP_EXPORT HomePaneBuilder spHomePane(SpHomePaneDeps deps);
