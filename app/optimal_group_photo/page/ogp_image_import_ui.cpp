/*
 * Opens the progress dialog, awaits the import service, closes the dialog and then shows the
 * outcome's message. Success and failure both close through ogpCloseImportDialog, but an exception
 * goes on to the caller with no message shown here. A cancel by the user hides the dialog at once
 * and tells the session, while runWithDialog still waits for the service's task to end before it
 * returns.
 */
#include "optimal_group_photo/page/ogp_image_import_ui.h"

#include <QPointer>

#include "optimal_group_photo/controller/ogp_import_progress_controller.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "optimal_group_photo/service/import/ogp_import_sources.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"

namespace {

void ogpShowImportMessage(QWidget* context, bool warning, const QString& text) {
  ConfirmDialogOptions options;
  options.content = text;
  options.confirmText = warning ? QStringLiteral("知道了") : QStringLiteral("好的");
  options.cancelText.clear();
  ViewUtilDialogs::showConfirmDialog(context, {}, QStringLiteral("提示"), std::move(options));
}

void ogpCloseImportDialog(const QPointer<DialogRoute>& route, OgpImportProgressController& controller) {
  // After a cancel the route is already finished, and only the controller is left to dispose.
  if (route && !route->isFinished()) route->finish();
  controller.dispose();
}

}  // namespace

QCoro::Task<OgpImageImportOutcome> OgpImageImportUi::runWithDialog(QWidget* context, QStringList paths,
                                                                   std::function<void()> stopEngine,
                                                                   OgpImageImportService& service,
                                                                   std::shared_ptr<AppClock> clock,
                                                                   ShowMessage showMessage) {
  const QPointer<QWidget> shownOver = context;
  OgpImportProgressController controller;
  OgpImageImportSession session(controller);
  // The cancel callback is made before the route exists, so both share this holder, which is
  // filled once the dialog is open. Until then it holds null and the callback skips finish().
  auto routeHolder = std::make_shared<QPointer<DialogRoute>>();
  auto dialog = std::make_unique<OgpImportProgressDialog>(controller, [&session, stopEngine, routeHolder] {
    // Hidden first (its deletion waits for the event loop), so the dialog goes however long the engine's
    // stop takes to ask.
    if (*routeHolder) (*routeHolder)->finish();
    session.cancelByUser(stopEngine);
  });
  DialogOptions options;
  options.dismissWithEsc = false;
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(dialog), options);
  *routeHolder = route;
  // This is a single fixed wait: a dialog that appears after 100 ms does not cut the 2000 ms
  // short. One that is already visible costs no wait.
  if (!route || !route->isVisible()) co_await clock->sleepFor(kShowWaitMs);

  OgpImageImportOutcome outcome;
  try {
    auto importing = service.import(std::move(paths), session);
    outcome = co_await importing;
  } catch (...) {
    ogpCloseImportDialog(route, controller);
    throw;  // the caller shows it, after the dialog has gone
  }
  ogpCloseImportDialog(route, controller);
  // The page may have closed meanwhile (a quit during the import): then nobody is there to be told.
  const auto message = ogpImportOutcomeMessage(outcome);
  if (message && shownOver) {
    (showMessage ? showMessage : ShowMessage(&ogpShowImportMessage))(shownOver, message->warning, message->text);
  }
  co_return outcome;
}
