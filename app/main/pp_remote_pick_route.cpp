/*
 * Builds the remote pick dialog's dependencies and stays suspended until the dialog has closed.
 * The telemetry object is held by reference, so it must outlive the dialog.
 */
#include "main/pp_remote_pick_route.h"

#include "page/component/common/overlay_view_util.h"
#include "page/home/title_bar/promo_clicks.h"
#include "page/home/title_bar/url_launcher.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "server/server.h"

QCoro::Task<> openRemotePickDialog(QWidget* context, QPointer<Server> server, AppTelemetry& telemetry,
                                   std::shared_ptr<AppClock> clock) {
  // The callback may run long after this call; if the widget has gone by then, the guarded pointer
  // reads as null.
  QPointer<QWidget> shownOn = context;
  auto urls = std::make_shared<DesktopUrlLauncher>();
  auto showing = showRemotePickServerDialog(
      context, PpRemotePickServerDialogDeps{
                   .server = std::move(server),
                   .feedback = std::make_shared<OverlayViewUtil>(context, clock),
                   .openMainApp = [shownOn, &telemetry, urls]() -> QCoro::Task<> {
                     openMainVexiloOrOfficialSite(shownOn, telemetry, *urls);
                     co_return;
                   },
                   .copyText = {},
                   .clock = clock,
               });
  co_await showing;
}
