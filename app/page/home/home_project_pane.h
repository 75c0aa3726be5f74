// A tool's project pane as the home frame builds it over the tool's list controller: the tutorial through
// the help links, drops only while no dialog or page covers the home frame, info bars in the pane's overlay
// and the debug log; the pane's requests to open a project go to `openProject` (none: opening does nothing).
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "page/component/project_card/project_list_pane.h"
#include "page/home/home_pane_help.h"
#include "routes/topmost_route.h"
#include "service/api/cloud_service_context.h"

class AppRouter;

template <class Pane, class Controller, class OpenProject>
std::unique_ptr<QWidget> buildHomeProjectPane(Controller& controller, const CloudServiceContext& cloud,
                                              std::function<const AppRouter*()> router,
                                              const OpenProject& openProject) {
  auto pane = std::make_unique<Pane>(ProjectListPaneDeps<Controller>{
      .controller = &controller,
      .view = nullptr,
      .clock = cloud.clock,
      .openHelpDocument = [cloud](QWidget* context,
                                  const QString& docId) { openHomePaneHelpDocument(context, cloud, docId); },
      .isTopmost = [router = std::move(router)](const QWidget* view) { return isViewOnTopmostRoute(view, router()); },
      .debugLog = nullptr,
  });
  if (openProject) QObject::connect(pane.get(), &Pane::openProjectRequested, pane.get(), openProject);
  return pane;
}
