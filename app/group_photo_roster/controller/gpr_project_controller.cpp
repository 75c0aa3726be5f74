/*
 * Loads the project list at start and again on each "gpr_project_updated" event, then works out a
 * cover path per project in a separate pass. Nobody awaits these tasks: _start keeps their handles
 * in _pending, and idle() drains it. Work that can outlast a suspension holds its own copies of
 * what it needs and reaches the cover map only after testing that the controller still exists.
 */
#include "group_photo_roster/controller/gpr_project_controller.h"

#include <QDebug>
#include <QPointer>

#include <exception>

#include "bridge_client/engine_image_tools_api.h"
#include "data/app_database.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "utils/project_cover_loader.h"

// Shared with running work, so that a cover pass outliving the controller still finds its repositories.
struct GprProjectController::Repositories {
  Repositories(AppDatabase& database, std::shared_ptr<AppClock> clock) : projects(database, clock), store(database, clock) {}
  GprProjectRepository projects;
  GprStoreRepository store;
};

// Makes the repositories before delegating, because the base class needs calls bound to them and
// is built before any member of this class.
GprProjectController::GprProjectController(GprProjectControllerDeps deps, QObject* parent)
    : GprProjectController(deps, std::make_shared<Repositories>(deps.database, deps.clock), parent) {}

// The base takes its calls from the parameter, not from _repositories, which does not exist yet at
// that point; the parameter is moved into the member only afterwards.
GprProjectController::GprProjectController(GprProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                           QObject* parent)
    : ProjectListController<GprProject>(projectRepositoryCalls<GprProject>(repositories, &Repositories::projects), parent),
      _repositories(std::move(repositories)),
      _events(deps.events),
      _coverCalls{std::move(deps.centerCropThumbnail), std::move(deps.debugLog)},
      _closeDetailController(std::move(deps.closeDetailController)) {
  // With both defaults filled in here, the cover code can call these functions without testing
  // them for empty.
  if (!_coverCalls.debugLog) _coverCalls.debugLog = [](const QString& line) { qDebug().noquote() << line; };
  if (!_coverCalls.centerCropThumbnail) {
    _coverCalls.centerCropThumbnail = [](QString path) { return EngineImageTools::generateCenterCropThumbnail(path); };
  }
}

GprProjectController::~GprProjectController() = default;

// Subscribes before the first load, so an event arriving while that load runs still starts another
// one.
void GprProjectController::onInit() {
  // Whatever the payload, the whole list is read again.
  _updatedCb = _events.on(QStringLiteral("gpr_project_updated"), [this](const QVariant&) { _start(_reloadOrLog()); });
  _start(_reloadOrLog());
}

void GprProjectController::onClose() {
  // Without a subscription, as on a second close, there is nothing to take off.
  if (_updatedCb) _events.off(*_updatedCb);
  _updatedCb.reset();
}

void GprProjectController::_start(QCoro::Task<> task) {
  // A QCoro task runs from the moment it is called, so only its handle is kept. Sweeping out the
  // finished ones stops the list from growing with each reload.
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

QCoro::Task<> GprProjectController::idle() {
  while (!_pending.empty()) {
    // The task leaves the list before it is awaited, since _start may change the vector meanwhile.
    // Work added during the wait, such as a cover pass, is picked up by the next turn of the loop.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

QCoro::Task<> GprProjectController::_reloadOrLog() {
  // Copied before the first suspension, so the catch block does not read a member.
  const GprListCoverCalls calls = _coverCalls;
  try {
    auto loading = loadProjects();
    co_await loading;
  } catch (const std::exception& error) {
    // Nothing awaits a reload the event bus started: the failure is logged where it would go unseen.
    calls.debugLog(QStringLiteral("GPR 项目列表加载失败: ") + QString::fromUtf8(error.what()));
  }
}

void GprProjectController::_onListLoaded(std::vector<GprProject> projects) { _start(_loadCovers(std::move(projects))); }

void GprProjectController::_dropCovers(std::int64_t projectId) {
  // The detail controller is closed before the entry goes; coversChanged is not emitted here.
  if (_closeDetailController) _closeDetailController(controllerTag(projectId));
  _covers.erase(projectId);
}

QCoro::Task<> GprProjectController::_loadCovers(std::vector<GprProject> projects) {
  QPointer<GprProjectController> self(this);
  const auto repositories = _repositories;
  const GprListCoverCalls calls = _coverCalls;
  // A coroutine lambda reads its captures from the function object, not from its own frame, so
  // that object must live until the last call has ended.
  std::function<QCoro::Task<std::optional<QString>>(GprProject)> cover =
      [repositories, calls](GprProject project) -> QCoro::Task<std::optional<QString>> {
    if (project.path.isEmpty()) co_return std::nullopt;
    auto reading = repositories->store.getGroupImage(project.id);
    const std::optional<GprGroupImage> image = co_await reading;
    if (!image || image->storedPath.isEmpty()) co_return std::nullopt;
    auto resolving = resolveGprProjectListCover(image->storedPath, project.path, calls);
    co_return co_await resolving;
  };
  std::function<void(const GprProject&, std::optional<QString>)> apply = [self](const GprProject& project,
                                                                               std::optional<QString> path) {
    if (!self) return;
    // A result of none is stored too, so a project whose group photo is gone loses its earlier
    // path.
    self->_covers[project.id] = std::move(path);
    Q_EMIT self->coversChanged();
  };
  try {
    auto running = runWithConcurrency<GprProject, std::optional<QString>>(std::move(projects), cover, apply);
    co_await running;
  } catch (const std::exception& error) {
    calls.debugLog(QStringLiteral("GPR 列表封面加载失败: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<std::optional<GprProject>> GprProjectController::createProject(QString name) {
  QPointer<GprProjectController> self(this);
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(std::move(name)));
  std::optional<GprProject> project = co_await listing;
  // The project is returned even when the controller has gone meanwhile; only the cover entry is
  // skipped. Errors pass to the caller.
  if (project && self) {
    _covers[project->id] = std::nullopt;
    Q_EMIT coversChanged();
  }
  co_return project;
}
