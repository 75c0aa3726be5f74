// The roster's project list for its pane: the shared project list over the roster's projects, with one
// cover file path (or none) per project, made four at a time. It reloads on every "gpr_project_updated".
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "controller/project_list/project_list_controller.h"
#include "group_photo_roster/data/gpr_project.h"
#include "group_photo_roster/service/gpr_project_list_cover.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"

class AppDatabase;

struct GprProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  // The 16:9 cover crop of a photo; none: the engine's.
  std::function<QCoro::Task<QByteArray>(QString)> centerCropThumbnail{};
  // Closes the detail controller registered under the tag ("id-" and the project id), if any.
  std::function<void(const QString& tag)> closeDetailController{};
  std::function<void(const QString&)> debugLog{};  // none: the debug log
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT GprProjectController : public ProjectListController<GprProject>, public RegisteredController {
  Q_OBJECT

 public:
  explicit GprProjectController(GprProjectControllerDeps deps, QObject* parent = nullptr);
  ~GprProjectController() override;

  void onInit() override;
  void onClose() override;

  // Project id → cover file path, or none; entries are overwritten by reloads and go only with a deletion.
  const std::map<std::int64_t, std::optional<QString>>& covers() const { return _covers; }

  // The new project, first in the list and without a cover until the next load; none when it cannot be
  // read back.
  QCoro::Task<std::optional<GprProject>> createProject(QString name);

  // Completes once the work started without waiting (reloads, cover passes) has ended.
  QCoro::Task<> idle();

 private:
  struct Repositories;

  GprProjectController(GprProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);
  void _onListLoaded(std::vector<GprProject> projects) override;
  void _dropCovers(std::int64_t projectId) override;
  void _start(QCoro::Task<> task);
  QCoro::Task<> _reloadOrLog();
  QCoro::Task<> _loadCovers(std::vector<GprProject> projects);

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  GprListCoverCalls _coverCalls;
  std::function<void(const QString&)> _closeDetailController;
  std::optional<EventSubscription> _updatedCb;
  std::map<std::int64_t, std::optional<QString>> _covers;
  std::vector<QCoro::Task<>> _pending;
};
