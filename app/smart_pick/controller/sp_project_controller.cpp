/*
 * Connects the shared project list to the smart pick tables: the base class gets the project
 * calls, a cover loader and its error prefixes, and this class adds the event subscription and the
 * creation of projects. One Repositories object serves the base's callbacks, a running creation
 * and the controller itself. onInit starts the listening and the loading, and onClose ends the
 * listening.
 */
#include "smart_pick/controller/sp_project_controller.h"

#include "data/app_database.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"

// Shared with running work, so that a refresh outliving the controller still finds its repositories.
struct SpProjectController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock), images(database, clock) {}
  SpProjectRepository projects;
  SpImageRepository images;
};

namespace {

// Takes the repository by reference, so the caller must keep it alive until the read has ended. A
// project absent from the query's answer gets no entry.
QCoro::Task<std::map<std::int64_t, std::vector<QString>>> coverPaths(SpImageRepository& images,
                                                                     std::vector<std::int64_t> projectIds) {
  auto reading = images.getCoverPathsForProjects(std::move(projectIds));
  const std::map<std::int64_t, QStringList> found = co_await reading;
  std::map<std::int64_t, std::vector<QString>> covers;
  for (const auto& [projectId, paths] : found) covers[projectId] = std::vector<QString>(paths.begin(), paths.end());
  co_return covers;
}

}  // namespace

// Makes the repositories before delegating, so that the base's callbacks and _repositories hold
// the same object.
SpProjectController::SpProjectController(SpProjectControllerDeps deps, QObject* parent)
    : SpProjectController(deps, std::make_shared<Repositories>(deps.database, deps.clock), parent) {}

SpProjectController::SpProjectController(SpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                         QObject* parent)
    : CoveredProjectListController<SpProject, QString>(
          projectRepositoryCalls<SpProject>(repositories, &Repositories::projects),
          [repositories](std::vector<std::int64_t> projectIds) {
            return coverPaths(repositories->images, std::move(projectIds));
          },
          {.coversFailed = QStringLiteral("加载智能选片项目封面失败: "),
           .refreshFailed = QStringLiteral("刷新智能选片项目失败: ")},
          std::move(deps.debugLog), parent),
      _repositories(std::move(repositories)),
      _events(deps.events) {}

SpProjectController::~SpProjectController() = default;

void SpProjectController::onInit() { _listenAndLoad(_events, {"sp_project_updated"}); }

void SpProjectController::onClose() { _stopListening(); }

QCoro::Task<std::optional<SpProject>> SpProjectController::createProject(QString name, SpSmartPickSettings settings) {
  // The local copy keeps the repositories alive while the creation is suspended, even if the
  // controller goes meanwhile.
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(std::move(name), std::move(settings)));
  co_return co_await listing;
}
