/*
 * Opens a smart pick project as a page: it bundles the app's services into the page's
 * dependencies, builds the page and hands it to the router. The detail controller is not made here
 * but by a callback the page is given. The callbacks stay with the page after this function has
 * returned, so they hold the router through a weak pointer, while the database, bus and engine are
 * held as plain references and must outlive them.
 */
#include "smart_pick/page/detail/sp_project_detail_route.h"

#include <QFileDialog>
#include <QPointer>

#include "bridge_client/engine_image_tools_api.h"
#include "page/component/common/overlay_view_util.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/detail/sp_project_detail_page.h"

namespace {

// The home frame's bars: where a re-run's messages go once its page has gone.
class SpRootContext final : public SpDetailContext {
 public:
  explicit SpRootContext(std::shared_ptr<AppClock> clock) : _view(nullptr, std::move(clock)) {}
  // Bound to no page, so it counts as mounted for as long as it exists.
  bool isMounted() const override { return true; }
  void showInfoBar(const InfoBarOptions& options) override { _view.showInfoBar(options); }

 private:
  OverlayViewUtil _view;
};

// Builds one name filter from extensions without their dot: the label "X" with jpg and png gives
// "X (*.jpg *.png)". A cancelled dialog gives an empty list.
QStringList openImageFiles(const QString& groupLabel, const QStringList& extensions) {
  QStringList patterns;
  for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
  const QString filter = groupLabel + QStringLiteral(" (") + patterns.join(u' ') + u')';
  return QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter);
}

}  // namespace

void openSpProjectDetailPage(const SpProjectDetailAppServices& services, const SpProject& project,
                             const QStringList& initialImportPaths) {
  Q_ASSERT(services.clock);
  QPointer<AppRouter> router = &services.router();
  AppDatabase& database = services.database;
  EventBus& events = services.events;
  SpAnalysisEngine& engine = services.engine;
  const std::shared_ptr<AppClock> clock = services.clock;
  WindowChrome chrome = services.chrome;
  // Set on a copy, so the chrome in the services stays as it was. Once the router has gone the
  // call does nothing.
  chrome.popRoute = [router] {
    if (router) router->pop();
  };
  auto page = std::make_unique<SpProjectDetailPage>(
      SpProjectDetailPageDeps{
          .registry = &services.registry(),
          .makeController =
              [&database, &events, &engine, clock](const SpProject& shown) {
                return std::make_unique<SpProjectDetailController>(SpProjectDetailDeps{
                    .project = shown,
                    .database = database,
                    .events = events,
                    .engine = engine,
                    .imageDimensions = [](QString path) { return EngineImageTools::getImageDimensions(path); },
                    .rootContext = std::make_shared<SpRootContext>(clock),
                    .openFiles = &openImageFiles,
                    .chooseFolder = [] { return QFileDialog::getExistingDirectory(); },
                    .clock = clock,
                });
              },
          .images = &services.images,
          .chrome = std::move(chrome),
          .clock = clock,
          .isTopmost = [router](const QWidget* view) { return router && isViewOnTopmostRoute(view, router); },
          .extractRawPreview = [](QString path) { return EngineImageTools::extractCameraRawEmbeddedJpeg(path); },
          .view = {},
          .chooseFolder = [] { return QFileDialog::getExistingDirectory(); },
      },
      project, initialImportPaths);
  // The router takes ownership of the page here; `page` is empty afterwards.
  services.router().pushPage(std::move(page), QString::fromLatin1(kSpProjectDetailLocation));
}
