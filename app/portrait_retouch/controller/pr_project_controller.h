// The portrait retouch project list: the shared project list over the tool's projects with each card's first
// photos (coversChanged tells of them). It follows the tool's change notices of projects and photos.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "controller/project_list/project_list_controller.h"
#include "portrait_retouch/data/pr_project.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"

class AppDatabase;

struct PrProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT PrProjectController : public ProjectListController<PrProject>, public RegisteredController {
  Q_OBJECT

 public:
  explicit PrProjectController(PrProjectControllerDeps deps, QObject* parent = nullptr);
  ~PrProjectController() override;

  // Subscribes to the change notices and starts loading the list.
  void onInit() override;
  void onClose() override;

  // Each project's first photos by import; a project without photos has no entry.
  const std::map<std::int64_t, std::vector<PrImage>>& projectImages() const { return _projectImages; }

  // The new project, first in the list, without photos; none when it cannot be read back. A folder that
  // another project uses stops the creation with PrProjectFolderTakenError.
  QCoro::Task<std::optional<PrProject>> createProject(QString name);

  // Completes once the work started without waiting (photo loads, refreshes) has ended.
  QCoro::Task<> idle();

 private:
  struct Repositories;

  PrProjectController(PrProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);
  void _onListLoaded(std::vector<PrProject> projects) override;
  void _dropCovers(std::int64_t projectId) override;
  void _start(QCoro::Task<> task);
  QCoro::Task<> _loadProjectImages(std::vector<std::int64_t> projectIds);
  QCoro::Task<> _loadProjectImagesOrLog(std::vector<std::int64_t> projectIds);
  QCoro::Task<> _refreshProject(std::int64_t projectId);
  void _log(const QString& prefix, const std::exception& error) const;

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  std::function<void(const QString&)> _debugLog;

  std::map<std::int64_t, std::vector<PrImage>> _projectImages;
  std::vector<QCoro::Task<>> _pending;
};
