/*
 * Makes a pick project for a folder and later opens its page by id. Creation goes through the
 * project list's controller when one is registered, and otherwise straight to the repositories.
 * The new project is remembered, so that opening it next needs no database read. Since creation
 * and reading suspend, a shared `_alive` flag tells resumed code whether this object still exists.
 */
#include "main/pp_pick_project_handoff.h"

#include <QPointer>
#include <QVariant>

#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/controller/pp_project_creation.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "routes/service_registry.h"
#include "utils/detached_tasks.h"
#include "utils/event_bus.h"

PpPickProjectHandoff::PpPickProjectHandoff(PpPickProjectHandoffDeps deps) : _deps(std::move(deps)) {}

// Coroutines hold the same flag through their own shared pointer, so they can read it after this
// object is gone.
PpPickProjectHandoff::~PpPickProjectHandoff() { *_alive = false; }

QCoro::Task<std::optional<std::int64_t>> PpPickProjectHandoff::createProjectOnFolder(QString name, QString folder) {
  // Copied before the first suspension; afterwards `this` may no longer be valid.
  const std::shared_ptr<bool> alive = _alive;
  std::optional<PpProject> created;
  if (QPointer<PpProjectController> listed = _deps.registry().find<PpProjectController>()) {
    auto creating = listed->createProject(std::move(name), std::move(folder), std::nullopt, std::nullopt);
    created = co_await creating;
  } else {
    auto creating = _createOutsideTheList(std::move(name), std::move(folder));
    created = co_await creating;
  }
  if (!created) co_return std::nullopt;
  // Only the remembering depends on this object, so the id is returned even when it has been
  // destroyed.
  if (*alive) _created.insert_or_assign(created->id, *created);
  co_return created->id;
}

QCoro::Task<std::optional<PpProject>> PpPickProjectHandoff::_createOutsideTheList(QString name, QString folder) {
  // Taken from `_deps` before any suspension, so the emit below does not go through `this`.
  EventBus& events = _deps.events;
  auto projects = std::make_shared<PpProjectRepository>(_deps.database, _deps.clock);
  auto settings = std::make_shared<PpSettingsRepository>(_deps.database);
  auto creating = ppCreateProjectWithSettings(projects, settings, std::move(name), std::move(folder), std::nullopt,
                                              std::nullopt);
  const std::int64_t projectId = co_await creating;
  auto reading = projects->getProject(projectId);
  std::optional<PpProject> project = co_await reading;
  // Sent after the project has been stored and read, so listeners that reload will find it. It is
  // sent even if the read gave nothing.
  events.emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(static_cast<qlonglong>(projectId)));
  co_return project;
}

void PpPickProjectHandoff::openProjectPage(std::int64_t projectId) {
  if (const auto made = _created.find(projectId); made != _created.end()) {
    const PpProject project = made->second;
    // A remembered project serves one opening: after creating 7, the first opening of 7 uses the
    // copy and the second reads the database. The copy above is needed because erasing invalidates
    // `made`.
    _created.erase(made);
    _deps.openPage(project);
    return;
  }
  // The coroutine gets all it needs as parameters, kept in its frame, and does not touch `this`.
  _deps.detachedTasks.keep([](std::shared_ptr<PpProjectRepository> projects, std::int64_t id,
                              std::function<void(const PpProject&)> open, std::shared_ptr<bool> alive) -> QCoro::Task<> {
    auto reading = projects->getProject(id);
    const std::optional<PpProject> project = co_await reading;
    // Opens nothing if the project no longer exists or this object was destroyed during the read;
    // `open` may lead back to its owner.
    if (project && *alive) open(*project);
  }(std::make_shared<PpProjectRepository>(_deps.database, _deps.clock), projectId, _deps.openPage, _alive));
}
