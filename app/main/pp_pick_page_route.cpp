#include "main/pp_pick_page_route.h"

#include <QPointer>

#include "main/pp_pick_app_services.h"
#include "main/pp_remote_pick_route.h"
#include "pick_photo/page/pick_photo_page.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "utils/view_util.h"

void openPickPhotoPage(const PpPickPageAppServices& services, const PpProject& project,
                       std::optional<QSet<QString>> pickOnlyNormalizedPaths) {
  QPointer<AppRouter> router = &services.router();
  ViewUtil* viewUtil = &services.viewUtil;
  auto page = std::make_unique<PickPhotoPage>(
      PickPhotoPageDeps{
          .registry = services.registry,
          .images = services.pick.imageCache(),
          .clock = services.clock,
          .makeController =
              [&pick = services.pick, &events = services.events, viewUtil, &telemetry = services.telemetry](
                  PpProject shown, std::optional<QSet<QString>> pickOnly) {
                return std::make_unique<PickPhotoController>(pick.controllerDeps(events, *viewUtil, telemetry),
                                                             std::move(shown), std::move(pickOnly));
              },
          .pushPage =
              [router](std::unique_ptr<QWidget> gallery) {
                if (router) router->pushPage(std::move(gallery), QString::fromLatin1(kPickPhotoPageLocation) + "/gallery");
              },
          .popPage =
              [router] {
                if (router) router->pop();
              },
          .confirm = {},
          .showSuccess =
              [viewUtil](const QString& text) {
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
                          .showPickRemoteQrDialog = {},
                          .showPickDeliveryDialog = {},
                      },
              },
      },
      project, std::move(pickOnlyNormalizedPaths));
  services.router().pushPage(std::move(page), QString::fromLatin1(kPickPhotoPageLocation));
}
