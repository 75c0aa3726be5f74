// The home frame's inpaint pane as the running app builds it: the registry's project list controller, drops
// only while no dialog or page covers the home frame.
#pragma once

#include <QStringList>

#include <functional>

#include "app_export.h"
#include "inpaint/data/ip_project.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"

// The rail's index of the inpaint pane.
inline constexpr int kIpPaneIndex = 7;

struct IpHomePaneDeps {
  HomePaneServices services;
  // Opens a project's editor, with the photos dropped for it; none: opening does nothing.
  std::function<void(const IpProject& project, const QStringList& initialImportPaths)> openProject;
};

// Null when the registry holds no project list controller.
APP_EXPORT HomePaneBuilder ipHomePane(IpHomePaneDeps deps);
