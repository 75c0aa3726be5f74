// The pick project list of the home pane: the shared project list over the pick projects with each card's
// first photos. Before its first load it makes sure a pick preset exists; it follows the pick page's, the
// pick server's and the cards' change notices of one project.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "controller/project_list/covered_project_list_controller.h"
#include "pick_photo/data/pp_image.h"
#include "pick_photo/data/pp_project.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"

class AppDatabase;

struct PpProjectControllerDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT PpProjectController : public CoveredProjectListController<PpProject, PpImage>,
                                       public RegisteredController {
  Q_OBJECT

 public:
  explicit PpProjectController(PpProjectControllerDeps deps, QObject* parent = nullptr);
  ~PpProjectController() override;

  // Subscribes to the change notices, makes sure a pick preset exists, then loads the list.
  void onInit() override;
  void onClose() override;

  // A new project over the photo folder with its settings from the pick preset (the default one when none
  // is given), first in the list and without covers; none when it cannot be read back. Throws PpStateError
  // "无选片预设" when no preset exists and "选片预设不存在" for a missing one.
  QCoro::Task<std::optional<PpProject>> createProject(QString name, QString folderPath,
                                                      std::optional<std::int64_t> pickPresetId,
                                                      std::optional<std::int64_t> retouchPresetId);

 private:
  struct Repositories;

  PpProjectController(PpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories, QObject* parent);
  QCoro::Task<> _ensurePresetOrLog();

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  std::function<void(const QString&)> _debugLog;
};
