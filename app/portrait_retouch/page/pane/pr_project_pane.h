// The portrait retouch pane of the home frame: the shared project pane with the tool's title and its beta
// glyph, its line, no tutorial button, drops of JPEG, PNG and camera RAW photos (a dropped folder suggests
// its name), and the tool's square cards. Opening a card, or creating a project, asks for the project's
// page through openProjectRequested, with the dropped photos for the new project.
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <vector>

#include "app_export.h"
#include "page/component/project_card/listed_project_pane.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/data/pr_project.h"

class ServiceRegistry;

using PrPaneDeps = ProjectListPaneDeps<PrProjectController>;

class APP_EXPORT PrProjectPane : public ListedProjectPane<PrProjectController> {
  Q_OBJECT

 public:
  explicit PrProjectPane(PrPaneDeps deps, QWidget* parent = nullptr);
  ~PrProjectPane() override;

  QCoro::Task<> onPrListDrop(std::vector<DropItem> items) { return onListDrop(std::move(items)); }

 Q_SIGNALS:
  void openProjectRequested(const PrProject& project, const QStringList& initialImportPaths);
};

// The app's one retouch project list controller, registered (and started) on first use over `deps`; later
// calls find the registered one. Null when the registry dropped it again at its start.
APP_EXPORT PrProjectController* registeredPrProjectController(ServiceRegistry& registry,
                                                              PrProjectControllerDeps deps);
