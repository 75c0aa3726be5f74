/*
 * Builds an inpaint editor page from the app's services, pushes it on the router and then starts
 * it. The page reaches the router through callbacks for closing itself and for deciding whether it
 * takes drops, so these hold a guarded pointer rather than a reference.
 */
#include "inpaint/page/ip_project_detail_route.h"

#include <QPointer>

#include "inpaint/page/ip_project_detail_page.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_system.h"
#include "page/component/model_download/model_download_dialog.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"

namespace {

// The modal download dialog over the page; none without a client.
std::function<QCoro::Task<bool>(QWidget*, QString, MissingModelFiles)> downloadsOver(ModelHttpClient* http) {
  // An empty function tells the page that no download is offered; otherwise the lambda keeps the
  // raw client pointer, so the client must outlive the page.
  if (!http) return {};
  return [http](QWidget* context, QString title, MissingModelFiles missing) {
    return ModelDownloadDialog::show(context, std::move(title), std::move(missing),
                                     ModelDownloadDialog::downloaderOver(*http));
  };
}

}  // namespace

void openIpProjectDetailPage(const IpProjectDetailAppServices& services, const IpProject& project,
                             const QStringList& initialImportPaths) {
  // Becomes null when the router is destroyed, so a late close does nothing and drops are refused.
  QPointer<AppRouter> router = &services.router();
  auto page = std::make_unique<IpProjectDetailPage>(
      IpProjectDetailPageDeps{
          .database = services.database,
          .events = services.events,
          .service = services.service,
          .telemetry = services.telemetry,
          .view = std::make_shared<OverlayViewUtil>(nullptr, services.clock),
          .pickers = withSystemFilePickers({}),
          .confirm = {},
          .downloadModels = downloadsOver(services.http),
          .openFolder = &ViewUtilSystem::showFolder,
          .popRoute =
              [router] {
                if (router) router->pop();
              },
          .clock = services.clock,
          .isTopmost = [router](const QWidget* view) { return router && isViewOnTopmostRoute(view, router); },
      },
      project, initialImportPaths);
  // Taken before the move below empties `page`; the start needs the pointer after the router has
  // received the page.
  IpProjectDetailPage* shown = page.get();
  services.router().pushPage(std::move(page), QString::fromLatin1(kIpProjectDetailLocation));
  shown->state().keep(shown->started());
}
