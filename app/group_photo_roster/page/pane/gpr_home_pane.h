// The home frame's roster pane as the running app builds it: the registry's project list controller (which
// closes a deleted project's detail controller in the same registry), drops only while no dialog or page
// covers the home frame, and projects opened through `openProject`.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "group_photo_roster/data/gpr_project.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"

// The rail's index of the roster pane.
inline constexpr int kGprPaneIndex = 2;

struct GprHomePaneDeps {
  HomePaneServices services;
  // Opens a project's page (after a card click or a new project, with the photos dropped for it); none:
  // opening does nothing.
  std::function<void(const GprProject& project, const QStringList& initialImportPaths)> openProject;
};

// Builds the roster pane, for the rail's kGprPaneIndex; null when the registry holds no project list
// controller.
APP_EXPORT HomePaneBuilder gprHomePane(GprHomePaneDeps deps);
