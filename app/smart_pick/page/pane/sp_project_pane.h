// The smart pick pane of the home frame: the shared project pane with the tool's title and its line (no
// tutorial), the plain create dialog whose project starts with the default detection settings, and the
// smart pick cards. Opening a card, or creating a project, asks for the project's page through
// openProjectRequested.
#pragma once

#include <QStringList>

#include "app_export.h"
#include "page/component/project_card/listed_project_pane.h"
#include "smart_pick/controller/sp_project_controller.h"
#include "smart_pick/data/sp_project.h"

class ServiceRegistry;

using SpPaneDeps = ProjectListPaneDeps<SpProjectController>;

class APP_EXPORT SpProjectPane : public ListedProjectPane<SpProjectController> {
  Q_OBJECT

 public:
  explicit SpProjectPane(SpPaneDeps deps, QWidget* parent = nullptr);
  ~SpProjectPane() override;

 Q_SIGNALS:
  void openProjectRequested(const SpProject& project, const QStringList& initialImportPaths);
};

// The app's one smart pick project list controller, registered (and started) on first use over `deps`;
// later calls find the registered one. Null when the registry dropped it again at its start.
APP_EXPORT SpProjectController* registeredSpProjectController(ServiceRegistry& registry,
                                                              SpProjectControllerDeps deps);
