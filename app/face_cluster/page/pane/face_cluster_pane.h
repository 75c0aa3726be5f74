// The face-clustering pane of the home frame: the shared project pane with the tool's title, its line and
// tutorial "0003", its JPEG and PNG drops, and the face-clustering cards 200 × 260 at their design size.
// Opening a card, or creating a project, asks for the project's detail page through openProjectRequested.
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_project_controller.h"
#include "face_cluster/data/fc_project.h"
#include "page/component/project_card/listed_project_pane.h"

class ServiceRegistry;

using FcPaneDeps = ProjectListPaneDeps<FcProjectController>;

class APP_EXPORT FaceClusterPane : public ListedProjectPane<FcProjectController> {
  Q_OBJECT

 public:
  static constexpr double kCardHeight = 260;
  static constexpr const char* kHelpDocumentId = "0003";

  explicit FaceClusterPane(FcPaneDeps deps, QWidget* parent = nullptr);
  ~FaceClusterPane() override;

  QCoro::Task<> onFaceClusterListDrop(std::vector<DropItem> items) { return onListDrop(std::move(items)); }

 Q_SIGNALS:
  void openProjectRequested(const Project& project, const QStringList& initialImportPaths);
};

// The app's one project list controller of face clustering, registered (and started) on first use over
// `deps`; later calls find the registered one.
APP_EXPORT FcProjectController& registeredFcProjectController(ServiceRegistry& registry, FcProjectControllerDeps deps);
