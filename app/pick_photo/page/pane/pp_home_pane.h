// The home frame's client photo selection pane as the running app builds it: the registry's one pick
// project list controller (registered, and so started, on first use), drops only while no dialog or page
// covers the home frame, and the tutorial through the help links.
#pragma once

#include <QPointer>

#include <functional>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_pane_services.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/page/pane/pp_project_pane.h"

class ServiceRegistry;

// The rail's index of the client photo selection pane.
inline constexpr int kPpPaneIndex = 0;

struct PpHomePaneDeps {
  HomePaneServices services;
  QPointer<Server> server;
  std::function<QCoro::Task<std::vector<PpRetouchPresetChoice>>()> retouchPresets;
  // The screens the pane opens; the help document is filled in here when left empty.
  PpProjectPaneHooks hooks;
};

// The app's one pick project list controller, registered (and started) on first use; null when the registry
// dropped it again at its start (a sign-out found then).
APP_EXPORT PpProjectController* registeredPpProjectController(ServiceRegistry& registry,
                                                              PpProjectControllerDeps deps);

// Builds the pane for the rail's kPpPaneIndex; null when the registry holds no project list controller.
APP_EXPORT HomePaneBuilder ppHomePane(PpHomePaneDeps deps);
