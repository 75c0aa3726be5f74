// The portrait matting pane of the home frame: the shared project pane with the tool's title and its line
// (no tutorial), drops of JPEG and PNG photos, the plain create dialog, and the square matting cards.
// Opening a card, or creating a project, asks for the project's detail page through openProjectRequested.
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <vector>

#include "app_export.h"
#include "page/component/project_card/listed_project_pane.h"
#include "portrait_matting/controller/pm_project_controller.h"
#include "portrait_matting/data/pm_project.h"

class ServiceRegistry;

using PmPaneDeps = ProjectListPaneDeps<PmProjectController>;

class APP_EXPORT PmProjectPane : public ListedProjectPane<PmProjectController> {
  Q_OBJECT

 public:
  explicit PmProjectPane(PmPaneDeps deps, QWidget* parent = nullptr);
  ~PmProjectPane() override;

 Q_SIGNALS:
  void openProjectRequested(const PmProject& project, const QStringList& initialImportPaths);
};

// The app's one matting project list controller, registered (and started) on first use over `deps`;
// later calls find the registered one. Null when the registry dropped it again at its start.
APP_EXPORT PmProjectController* registeredPmProjectController(ServiceRegistry& registry,
                                                              PmProjectControllerDeps deps);
