/*
 * Keeps the project list's cover photos in a map and refreshes a project when a change event names
 * it. onInit subscribes and starts the list load; a loaded list starts a cover load for its ids,
 * while an event recounts one project and reloads its covers. Work that nobody awaits goes through
 * _start into _pending, which idle drains. The cover and refresh coroutines may outlive the
 * controller, so they test a QPointer to it before touching its members after an await.
 */
#include "portrait_retouch/controller/pr_project_controller.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

#include "data/app_database.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"

// Shared with running work, so that a refresh outliving the controller still finds its repositories.
struct PrProjectController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock), images(database, clock) {}
  PrProjectRepository projects;
  PrImageRepository images;
};

// `deps` is copied, not moved, because make_shared reads it in the same argument list, whose
// evaluation order is unspecified. The repositories are made first since the base class is built
// from them.
PrProjectController::PrProjectController(PrProjectControllerDeps deps, QObject* parent)
    : PrProjectController(deps, std::make_shared<Repositories>(deps.database, deps.clock), parent) {}

PrProjectController::PrProjectController(PrProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                         QObject* parent)
    : ProjectListController<PrProject>(projectRepositoryCalls<PrProject>(repositories, &Repositories::projects), parent),
      _repositories(std::move(repositories)),
      _events(deps.events),
      _debugLog(std::move(deps.debugLog)) {
  if (!_debugLog) _debugLog = [](const QString& line) { qDebug().noquote() << line; };
}

PrProjectController::~PrProjectController() = default;

void PrProjectController::onInit() {
  for (const char* event : {"pr_project_updated", "pr_images_imported", "pr_images_deleted"}) {
    _listenForProjectIds(_events, event, [this](std::int64_t projectId) { _start(_refreshProject(projectId)); });
  }
  _start(loadProjects());
}

void PrProjectController::onClose() { _stopListening(); }

void PrProjectController::_start(QCoro::Task<> task) {
  // Finished tasks are dropped at each start, so that the list does not grow with every event.
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

QCoro::Task<> PrProjectController::idle() {
  while (!_pending.empty()) {
    // Taken out before the await, because _start may change _pending meanwhile. The loop then
    // tests again, so a cover load appended during the list load is awaited too.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

void PrProjectController::_log(const QString& prefix, const std::exception& error) const {
  _debugLog(prefix + QString::fromUtf8(error.what()));
}

void PrProjectController::_onListLoaded(std::vector<PrProject> projects) {
  std::vector<std::int64_t> ids;
  ids.reserve(projects.size());
  for (const PrProject& project : projects) ids.push_back(project.id);
  _start(_loadProjectImagesOrLog(std::move(ids)));
}

void PrProjectController::_dropCovers(std::int64_t projectId) { _projectImages.erase(projectId); }

QCoro::Task<> PrProjectController::_loadProjectImagesOrLog(std::vector<std::int64_t> projectIds) {
  QPointer<PrProjectController> self(this);
  try {
    auto loading = _loadProjectImages(std::move(projectIds));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QStringLiteral("加载项目封面失败: "), error);
  }
}

QCoro::Task<> PrProjectController::_loadProjectImages(std::vector<std::int64_t> projectIds) {
  QPointer<PrProjectController> self(this);
  const auto repositories = _repositories;
  auto reading = repositories->images.getProjectsImagesLimit(projectIds);
  std::map<std::int64_t, std::vector<PrImage>> found = co_await reading;
  if (!self) co_return;
  // A project whose photos are all gone has no entry in the answer: its old photos go too.
  for (std::int64_t projectId : projectIds) _projectImages.erase(projectId);
  // merge leaves an existing entry as it is, so the erase above is what lets new photos in. With
  // ids 7 and 9 and an answer for 7 only, 7 gets its new photos and 9 loses its entry.
  _projectImages.merge(found);
  Q_EMIT coversChanged();
}

QCoro::Task<std::optional<PrProject>> PrProjectController::createProject(QString name) {
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(std::move(name)));
  co_return co_await listing;
}

QCoro::Task<> PrProjectController::_refreshProject(std::int64_t projectId) {
  QPointer<PrProjectController> self(this);
  try {
    auto recounting = _recountListed(projectId);
    const std::optional<PrProject> project = co_await recounting;
    if (!project || !self) co_return;
    // The variant without its own catch, so that a failure reaches the handler below and is logged
    // as a failed refresh.
    auto loading = _loadProjectImages({projectId});
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QStringLiteral("刷新项目信息失败: "), error);
  }
}
