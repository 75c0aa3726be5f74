/*
 * Supplies the pick-project list with what its shared base controller needs: project calls, a
 * cover reader, failure messages and a log. onInit starts listening and loading and hands over the
 * step that ensures a default preset; onClose ends the listening. createProject builds the
 * creation task and passes it through _listCreated, whose result it returns. Running coroutines
 * hold the repositories through a shared pointer and do not reach for them through the controller.
 */
#include "pick_photo/controller/pp_project_controller.h"

#include <QDebug>

#include <exception>
#include <map>
#include <vector>

#include "data/app_database.h"
#include "pick_photo/controller/pp_project_creation.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"

// Shared with running work, so that a refresh or a creation outliving the controller still finds them.
struct PpProjectController::Repositories {
  Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
      : projects(database, clock), images(database), settings(database) {}
  PpProjectRepository projects;
  PpImageRepository images;
  PpSettingsRepository settings;
};

namespace {

// Copies the repository's result into a std::map. A project without an entry in that result has
// none here either, so callers must not expect an empty list for it. Both parameters are taken by
// value so that they live in the coroutine for the whole read.
QCoro::Task<std::map<std::int64_t, std::vector<PpImage>>> readCovers(std::shared_ptr<PpImageRepository> images,
                                                                       std::vector<std::int64_t> projectIds) {
  auto reading = images->getProjectsImagesLimit(std::move(projectIds));
  const auto found = co_await reading;
  std::map<std::int64_t, std::vector<PpImage>> covers;
  for (auto entry = found.cbegin(); entry != found.cend(); ++entry) covers.emplace(entry.key(), entry.value());
  co_return covers;
}

}  // namespace

// deps is copied to the second constructor, not moved: its database and clock are read in the same
// argument list, whose order of evaluation is not fixed.
PpProjectController::PpProjectController(PpProjectControllerDeps deps, QObject* parent)
    : PpProjectController(deps, std::make_shared<Repositories>(deps.database, deps.clock), parent) {}

// The base class is built before the members, so its calls capture the repositories parameter,
// which is moved into _repositories only afterwards. The log is likewise copied to the base first
// and then moved into the member.
PpProjectController::PpProjectController(PpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                         QObject* parent)
    : CoveredProjectListController<PpProject, PpImage>(
          projectRepositoryCalls<PpProject>(repositories, &Repositories::projects),
          [repositories](std::vector<std::int64_t> projectIds) {
            // The alias keeps the repositories alive while the read runs.
            return readCovers(std::shared_ptr<PpImageRepository>(repositories, &repositories->images),
                              std::move(projectIds));
          },
          {.coversFailed = QStringLiteral("加载选片项目封面失败: "), .refreshFailed = QStringLiteral("刷新选片项目失败: ")},
          deps.debugLog, parent),
      _repositories(std::move(repositories)),
      _events(deps.events),
      _debugLog(std::move(deps.debugLog)) {
  // With a default in place, _ensurePresetOrLog can call the log without testing it.
  if (!_debugLog) _debugLog = [](const QString& line) { qDebug().noquote() << line; };
}

PpProjectController::~PpProjectController() = default;

void PpProjectController::onInit() {
  // The preset step is passed as a function, so the base decides when it runs.
  _listenAndLoad(_events, {"pp_project_updated", "pp_images_imported", "pp_images_deleted"},
                 [this] { return _ensurePresetOrLog(); });
}

void PpProjectController::onClose() { _stopListening(); }

// Repositories and log are copied before the wait, so nothing after it touches the controller. A
// failure is only logged and the step ends normally, so a missing preset does not raise an error
// in the caller.
QCoro::Task<> PpProjectController::_ensurePresetOrLog() {
  const auto repositories = _repositories;
  const auto log = _debugLog;
  try {
    auto ensuring = repositories->settings.ensureDefaultPickPresetIfEmpty();
    co_await ensuring;
  } catch (const std::exception& error) {
    log(QStringLiteral("ensureDefaultPickPresetIfEmpty: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<std::optional<PpProject>> PpProjectController::createProject(QString name, QString folderPath,
                                                                         std::optional<std::int64_t> pickPresetId,
                                                                         std::optional<std::int64_t> retouchPresetId) {
  const auto repositories = _repositories;
  // Each of the two pointers aims at one repository but shares ownership of the whole set, so the
  // creation keeps both alive until it ends.
  auto listing = _listCreated(ppCreateProjectWithSettings(
      std::shared_ptr<PpProjectRepository>(repositories, &repositories->projects),
      std::shared_ptr<PpSettingsRepository>(repositories, &repositories->settings), std::move(name),
      std::move(folderPath), pickPresetId, retouchPresetId));
  co_return co_await listing;
}
