// The inpaint pane of the home frame: the shared project pane with the tool's title, its line and its
// tutorial, drops of JPEG and PNG photos and folders, the plain create dialog, and the square cards.
// Opening a card, or creating a project, asks for the project's editor through openProjectRequested.
#pragma once

#include <QStringList>

#include "app_export.h"
#include "inpaint/controller/ip_project_controller.h"
#include "inpaint/data/ip_project.h"
#include "page/component/project_card/listed_project_pane.h"

class ServiceRegistry;

class APP_EXPORT IpProjectPane : public ListedProjectPane<IpProjectController> {
  Q_OBJECT

 public:
  explicit IpProjectPane(ProjectListPaneDeps<IpProjectController> deps, QWidget* parent = nullptr);
  ~IpProjectPane() override;

 Q_SIGNALS:
  void openProjectRequested(const IpProject& project, const QStringList& initialImportPaths);
};

// The app's one inpaint project list controller, registered (and started) on first use over `deps`.
APP_EXPORT IpProjectController* registeredIpProjectController(ServiceRegistry& registry, IpProjectControllerDeps deps);
