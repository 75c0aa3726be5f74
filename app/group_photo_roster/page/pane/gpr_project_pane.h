// The roster's project pane of the home frame: the shared project pane with the roster's title, its line and
// tutorial "0007", drops of JPEG and PNG photos (in plain order of their paths, a folder or the first
// photo's folder suggesting the name) and the roster's cards at their 200 × 174.5 design. Opening a card,
// or creating a project, asks for the project's detail page through openProjectRequested, with the dropped
// photos for a new project.
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/data/gpr_project.h"
#include "page/component/project_card/listed_project_pane.h"

class ServiceRegistry;

using GprPaneDeps = ProjectListPaneDeps<GprProjectController>;

class APP_EXPORT GprProjectPane : public ListedProjectPane<GprProjectController> {
  Q_OBJECT

 public:
  static constexpr const char* kHelpDocumentId = "0007";

  explicit GprProjectPane(GprPaneDeps deps, QWidget* parent = nullptr);
  ~GprProjectPane() override;

  QCoro::Task<> onGprListDrop(std::vector<DropItem> items) { return onListDrop(std::move(items)); }

 Q_SIGNALS:
  void openProjectRequested(const GprProject& project, const QStringList& initialImportPaths);
};

// The app's one roster project list controller, registered (and started) on first use over `deps`; later
// calls find the registered one. Null when the registry dropped it again at its start.
APP_EXPORT GprProjectController* registeredGprProjectController(ServiceRegistry& registry,
                                                                GprProjectControllerDeps deps);
