/*
 * Gathers the app's services into the page's dependency struct, builds the project page and gives
 * its ownership to the router. The callbacks run long after this function has returned, so they
 * capture copied pointers rather than the `services` reference.
 */
#include "portrait_matting/page/detail/pm_project_detail_route.h"

#include <QFileDialog>
#include <QPointer>

#include "page/component/common/overlay_view_util.h"
#include "portrait_matting/page/detail/pm_project_detail_page.h"
#include "portrait_matting/service/id_photo_spec_service.h"
#include "routes/app_router.h"
#include "utils/detached_tasks.h"

void openPmProjectDetailPage(const PmProjectDetailAppServices& services, const PmProject& project,
                             const QStringList& initialImportPaths) {
  // The router accessor is asked once here for the pointer that the close callback keeps. QPointer
  // turns null when the router is destroyed, so a late close then does nothing.
  QPointer<AppRouter> router = &services.router();
  PmIdPhotoSpecsStore* specs = &services.specs;
  DetachedTasks* detached = services.detachedTasks;
  auto page = std::make_unique<PmProjectDetailPage>(
      PmProjectDetailPageDeps{
          .database = services.database,
          .events = services.events,
          .engine = services.engine,
          .mattingState = services.mattingState,
          .loadSpecs = [specs] { return specs->load(); },
          .downloads = services.downloads,
          .view = std::make_shared<OverlayViewUtil>(nullptr, services.clock),
          .readImageSize = {},
          .pickFiles =
              [] {
                // A cancelled dialog gives an empty list, so the page must accept no files as an
                // answer.
                return QFileDialog::getOpenFileNames(nullptr, {}, {}, QStringLiteral("图片 (*.jpg *.jpeg *.png)"));
              },
          .pickFolder = [] { return QFileDialog::getExistingDirectory(nullptr); },
          .pickExportFolder = systemFilePickers().pickFolder,
          .openFolder = {},
          .telemetry = nullptr,
          .settingsStore = nullptr,
          .popRoute =
              [router] {
                if (router) router->pop();
              },
          .keepEndWork =
              [detached](QCoro::Task<> work) {
                if (detached) detached->keep(std::move(work));
              },
          .clock = services.clock,
      },
      project, initialImportPaths);
  // `page` is empty after the move; from here on the router decides how long it lives.
  services.router().pushPage(std::move(page), QString::fromLatin1(kPmProjectDetailLocation));
}
