// The matting project list of the home pane: the shared project list over the tool's projects with each
// card's first photos (coversChanged tells of them). It follows the tool's change notices of projects and
// photos.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/project_list/covered_project_list_controller.h"
#include "portrait_matting/data/pm_project.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"

class AppDatabase;

struct PmProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT PmProjectController : public CoveredProjectListController<PmProject, PmImage>,
                                       public RegisteredController {
  Q_OBJECT

 public:
  explicit PmProjectController(PmProjectControllerDeps deps, QObject* parent = nullptr);
  ~PmProjectController() override;

  // Subscribes to the change notices and starts loading the list.
  void onInit() override;
  void onClose() override;

  // The new project, first in the list, without photos; none when it cannot be read back.
  QCoro::Task<std::optional<PmProject>> createProject(QString name);

 private:
  struct Repositories;

  PmProjectController(PmProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
};
