// The smart pick project list of the home pane: the shared project list over the tool's projects with each
// card's first two photo paths (coversChanged tells of them). It follows the project page's change notices.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/project_list/covered_project_list_controller.h"
#include "routes/service_registry.h"
#include "smart_pick/data/sp_project.h"
#include "utils/app_clock.h"

class AppDatabase;

struct SpProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT SpProjectController : public CoveredProjectListController<SpProject, QString>,
                                       public RegisteredController {
  Q_OBJECT

 public:
  explicit SpProjectController(SpProjectControllerDeps deps, QObject* parent = nullptr);
  ~SpProjectController() override;

  // Subscribes to "sp_project_updated" and starts loading the list.
  void onInit() override;
  void onClose() override;

  // The new project, first in the list, without photos; none when it cannot be read back.
  QCoro::Task<std::optional<SpProject>> createProject(QString name, SpSmartPickSettings settings);

 private:
  struct Repositories;

  SpProjectController(SpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
};
