#include "inpaint/page/ip_project_detail_route.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include "inpaint/page/ip_project_detail_page.h"
#include "page/component/common/overlay_view_util.h"
#include "routes/app_router.h"

void openIpProjectDetailPage(const IpProjectDetailAppServices& services, const IpProject& project,
                             const QStringList& initialImportPaths) {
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
          .downloadModels = services.downloadModels,
          .openFolder = [](QString folder) -> QCoro::Task<> {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            co_return;
          },
          .popRoute =
              [router] {
                if (router) router->pop();
              },
          .clock = services.clock,
      },
      project, initialImportPaths);
  IpProjectDetailPage* shown = page.get();
  services.router().pushPage(std::move(page), QString::fromLatin1(kIpProjectDetailLocation));
  shown->state().keep(shown->started());
}
