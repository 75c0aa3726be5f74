/*
 * Binds the shared project list to the matting tables: the base class gets its project calls and
 * its cover query as callables over one pair of repositories. onInit() subscribes to three notices
 * and loads the list, and onClose() ends the subscription.
 */
#include "portrait_matting/controller/pm_project_controller.h"

#include "data/app_database.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"

// Shared with running work, so that a refresh outliving the controller still finds its repositories.
struct PmProjectController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock), images(database, clock) {}
  PmProjectRepository projects;
  PmImageRepository images;
};

// The repositories are made first because base class and member must share one set. deps is copied
// rather than moved here, as the other arguments read from it too.
PmProjectController::PmProjectController(PmProjectControllerDeps deps, QObject* parent)
    : PmProjectController(deps, std::make_shared<Repositories>(deps.database, deps.clock), parent) {}

PmProjectController::PmProjectController(PmProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                         QObject* parent)
    : CoveredProjectListController<PmProject, PmImage>(
          projectRepositoryCalls<PmProject>(repositories, &Repositories::projects),
          [repositories](std::vector<std::int64_t> projectIds) {
            // Runs on the lambda's own share of the repositories, not through the controller.
            return repositories->images.getProjectsImagesLimit(std::move(projectIds));
          },
          {.coversFailed = QStringLiteral("加载人像抠图项目封面失败: "),
           .refreshFailed = QStringLiteral("刷新人像抠图项目失败: ")},
          std::move(deps.debugLog), parent),
      _repositories(std::move(repositories)),
      _events(deps.events) {}

PmProjectController::~PmProjectController() = default;

void PmProjectController::onInit() {
  _listenAndLoad(_events, {"pm_project_updated", "pm_images_imported", "pm_images_deleted"});
}

void PmProjectController::onClose() { _stopListening(); }

QCoro::Task<std::optional<PmProject>> PmProjectController::createProject(QString name) {
  // The local share lives in the coroutine frame and keeps the repositories until the insert and
  // the listing have ended.
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(std::move(name)));
  co_return co_await listing;
}
