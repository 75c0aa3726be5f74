/*
 * Assembles a pick page from the app's services and pushes it on the router. The page gets
 * callbacks: one makes its controller, others push and pop galleries, show info bars and open the
 * sharing dialogs. They run long after openPickPhotoPage has returned, so they hold their own
 * copies or references to the lasting services and not the struct they came from. Objects that may
 * vanish meanwhile, the router and the server, are held by QPointer and checked before use in the
 * page and share callbacks.
 */
#include "main/pp_pick_page_route.h"

#include <QPointer>

#include "main/pp_pick_app_services.h"
#include "main/pp_remote_pick_route.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pick_photo/page/share/pp_share_dialog_deps.h"
#include "pick_photo/page/share/pp_share_link_dialog.h"
#include "pick_photo/service/pick_server_bridge.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_guest_links.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "utils/view_util.h"

namespace {

// Opens the project's pick link or delivery link dialog; none without a server or the link services.
std::function<void(QWidget*, std::int64_t)> shareDialog(const PpPickPageAppServices& services, ViewUtil* view,
                                                        bool delivery) {
  // Decided once, when the page opens: if one of the four is missing, the returned function is
  // empty and stays so for that page.
  if (!services.server || !services.database || !services.pickService || !services.cloud) return {};
  return [server = services.server, database = services.database, pickService = services.pickService,
          cloud = services.cloud, view, delivery](QWidget* context, std::int64_t projectId) {
    // The server was there when the page opened but may have been destroyed since; the captured
    // QPointer is then null.
    if (!server) return;
    // The links live as long as the dialog's run.
    auto links = std::make_shared<PpGuestLinks>(pickService->tokens(), server);
    // The dependencies are built over `*links`, so the links must outlive the dialog. The cloud
    // context is asked for now, at the click, not when the page was opened.
    PpShareDialogDeps deps = ppShareDialogDepsOver(*database, *view, *server, *links, cloud(),
                                                   [pickService, server](std::int64_t id) {
                                                     PickServerBridge(*pickService, server).afterTokenChange(id);
                                                   });
    // The lambda captures nothing and takes everything as parameters, because parameters are kept
    // in the coroutine's frame while captures would die with the temporary lambda at its first
    // suspension. The returned task is dropped; a QCoro task runs on to its end without its
    // handle.
    [](QWidget* shownOver, std::int64_t id, PpShareDialogDeps shared, std::shared_ptr<PpGuestLinks> kept,
       bool forDelivery) -> QCoro::Task<> {
      if (forDelivery) {
        co_await showPickDeliveryDialog(shownOver, id, std::move(shared));
      } else {
        co_await showPickRemoteQrDialog(shownOver, id, std::move(shared));
      }
      // Reached only after the dialog's task has finished, so the links are let go when nothing
      // awaited here needs them.
      kept.reset();
    }(context, projectId, std::move(deps), std::move(links), delivery);
  };
}

}  // namespace

void openPickPhotoPage(const PpPickPageAppServices& services, const PpProject& project,
                       std::optional<QSet<QString>> pickOnlyNormalizedPaths) {
  // Guards the page's callbacks: if the router is gone, pushing and popping do nothing.
  QPointer<AppRouter> router = &services.router();
  // Taken out as a pointer so that callbacks can copy it. `services` may be a temporary of the
  // caller, as it is in PickPhotoWiring, and must not be captured itself.
  ViewUtil* viewUtil = &services.viewUtil;
  auto page = std::make_unique<PickPhotoPage>(
      PickPhotoPageDeps{
          .registry = services.registry,
          .images = services.pick.imageCache(),
          .clock = services.clock,
          .makeController =
              [&pick = services.pick, &events = services.events, viewUtil, &telemetry = services.telemetry](
                  PpProject shown, std::optional<QSet<QString>> pickOnly) {
                // Each controller gets its own dependency set, with its own shuffle seed, over the
                // shared services. The project and filter arrive by value and are moved in.
                return std::make_unique<PickPhotoController>(pick.controllerDeps(events, *viewUtil, telemetry),
                                                             std::move(shown), std::move(pickOnly));
              },
          .pushPage =
              [router](std::unique_ptr<QWidget> gallery) {
                // Galleries report a location below the page's own: "/pick_photo/project/gallery".
                if (router) router->pushPage(std::move(gallery), QString::fromLatin1(kPickPhotoPageLocation) + "/gallery");
              },
          .popPage =
              [router] {
                if (router) router->pop();
              },
          .confirm = {},
          .showSuccess =
              [viewUtil](const QString& text) {
                // A success text goes in the bar's title, while an error text below goes in its
                // content.
                viewUtil->showInfoBar({.content = {}, .title = text, .severity = InfoBarSeverity::Success, .seconds = std::nullopt});
              },
          .showError =
              [viewUtil](const QString& text) {
                viewUtil->showInfoBar({.content = text, .title = {}, .severity = InfoBarSeverity::Error, .seconds = std::nullopt});
              },
          .isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router.data()); },
          .titleBar =
              {
                  .server = services.server,
                  .chrome = services.chrome,
                  .exports = {.feedback = viewUtil, .telemetry = &services.telemetry, .clock = services.clock, .pickers = {}},
                  .confirm = {},
                  .hooks =
                      {
                          .showRemotePickServerDialog =
                              [server = services.server, &telemetry = services.telemetry,
                               clock = services.clock](QWidget* context) {
                                return openRemotePickDialog(context, server, telemetry, clock);
                              },
                          .showPickRemoteQrDialog = shareDialog(services, viewUtil, false),
                          .showPickDeliveryDialog = shareDialog(services, viewUtil, true),
                      },
              },
      },
      project, std::move(pickOnlyNormalizedPaths));
  // The push comes last, once the page is complete; ownership passes to the router.
  services.router().pushPage(std::move(page), QString::fromLatin1(kPickPhotoPageLocation));
}
