// The smart pick pane of the home frame: the shared project pane with the tool's title and its line (no
// tutorial), the create dialog with the detection settings under the name (the new project starts with
// them), and the smart pick cards. Opening a card, or creating a project, asks for the project's page through
// openProjectRequested.
#pragma once

#include <QPointer>
#include <QStringList>

#include "app_export.h"
#include "page/component/project_card/listed_project_pane.h"
#include "smart_pick/controller/sp_project_controller.h"
#include "smart_pick/data/sp_project.h"

class ServiceRegistry;
class SpSmartPickSettingsForm;

using SpPaneDeps = ProjectListPaneDeps<SpProjectController>;

class APP_EXPORT SpProjectPane : public ListedProjectPane<SpProjectController> {
  Q_OBJECT

 public:
  explicit SpProjectPane(SpPaneDeps deps, QWidget* parent = nullptr);
  ~SpProjectPane() override;

  // The settings form of the create dialog while it is open; null otherwise.
  SpSmartPickSettingsForm* createSettingsForm() const { return _form; }

 Q_SIGNALS:
  void openProjectRequested(const SpProject& project, const QStringList& initialImportPaths);

 private:
  ProjectCreateDialogOptions _createDialogOptions() override;

  QPointer<SpSmartPickSettingsForm> _form;
  SpSmartPickSettings _chosen;  // what the last accepted form handed back
};

// The app's one smart pick project list controller, registered (and started) on first use over `deps`;
// later calls find the registered one. Null when the registry dropped it again at its start.
APP_EXPORT SpProjectController* registeredSpProjectController(ServiceRegistry& registry,
                                                              SpProjectControllerDeps deps);
