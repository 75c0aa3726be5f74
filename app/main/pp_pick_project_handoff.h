// The client-selection tool's side of the hand-off that start-up gives the retouch tool: a new pick project on
// a folder of exported photos, told to the project list (through its controller while the pick pane has one,
// else by "pp_project_updated" with the new id), and the pick page of such a project.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_project.h"
#include "service/pick_project_handoff.h"
#include "utils/app_clock.h"

class AppDatabase;
class DetachedTasks;
class EventBus;
class ServiceRegistry;

struct PpPickProjectHandoffDeps {
  std::function<ServiceRegistry&()> registry;  // asked at each creation: the pane's controller comes and goes
  AppDatabase& database;                       // these outlive the hand-off
  EventBus& events;
  DetachedTasks& detachedTasks;                // the read of a project this hand-off did not make
  std::function<void(const PpProject&)> openPage;  // lays the project's pick page over the current page
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT PpPickProjectHandoff final : public PickProjectHandoff {
 public:
  explicit PpPickProjectHandoff(PpPickProjectHandoffDeps deps);
  ~PpPickProjectHandoff() override;

  QCoro::Task<std::optional<std::int64_t>> createProjectOnFolder(QString name, QString folder) override;
  void openProjectPage(std::int64_t projectId) override;

 private:
  QCoro::Task<std::optional<PpProject>> _createOutsideTheList(QString name, QString folder);

  PpPickProjectHandoffDeps _deps;
  // The projects made here, as they were read back, until their page opens.
  std::map<std::int64_t, PpProject> _created;
  // Cleared when the hand-off goes, so a late read opens nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
