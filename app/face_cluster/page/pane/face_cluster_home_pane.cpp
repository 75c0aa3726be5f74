#include "face_cluster/page/pane/face_cluster_home_pane.h"

#include <qcoro/qcorotask.h>

#include <QDebug>
#include <QPointer>
#include <exception>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/common/view_util_system.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "routes/topmost_route.h"

namespace {

QCoro::Task<> openHelpDocument(QPointer<QWidget> context, CloudServiceContext cloud, QString docId) {
  try {
    auto opening = ViewUtilSystem::openHelperDocById(context, cloud, docId);
    co_await opening;
  } catch (const std::exception& error) {
    qWarning().noquote() << "help document" << docId << "not opened:" << error.what();
  }
}

}  // namespace

HomePaneFactory faceClusterHomePanes(FcHomePaneDeps deps) {
  return [deps = std::move(deps)](int paneIndex) -> std::unique_ptr<QWidget> {
    if (paneIndex != kFaceClusterPaneIndex) return nullptr;
    const std::function<const AppRouter*()> router = deps.router;
    const CloudServiceContext cloud = deps.cloud;
    auto pane = std::make_unique<FaceClusterPane>(FcPaneDeps{
        .controller = &registeredFcProjectController(
            deps.registry(), FcProjectControllerDeps{.database = deps.database, .events = deps.events}),
        .view = nullptr,
        .clock = cloud.clock,
        .openHelpDocument = [cloud](
                                QWidget* context,
                                const QString& docId) { openHelpDocument(QPointer<QWidget>(context), cloud, docId); },
        .isTopmost = [router](const QWidget* view) { return isViewOnTopmostRoute(view, router()); },
        .debugLog = nullptr,
    });
    if (deps.openProject) QObject::connect(pane.get(), &FaceClusterPane::openProjectRequested, pane.get(), deps.openProject);
    return pane;
  };
}
