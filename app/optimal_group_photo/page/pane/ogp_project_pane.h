// The best group photo's project pane of the home frame: the shared project pane with the tool's title, its
// line and tutorial "0006", drops of JPEG, PNG and camera RAW photos, a create dialog with the check box
// "自动检测闭眼" (ticked; it becomes the new project's closed-eye setting), and the tool's cards at their
// 200 × 195 design. Opening a card, or creating a project, asks for the project's detail page through
// openProjectRequested.
#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "page/component/project_card/listed_project_pane.h"

class ServiceRegistry;

using OgpPaneDeps = ProjectListPaneDeps<OgpProjectController>;

class APP_EXPORT OgpProjectPane : public ListedProjectPane<OgpProjectController> {
  Q_OBJECT

 public:
  static constexpr const char* kHelpDocumentId = "0006";

  explicit OgpProjectPane(OgpPaneDeps deps, QWidget* parent = nullptr);
  ~OgpProjectPane() override;

  QCoro::Task<> onOgpListDrop(std::vector<DropItem> items) { return onListDrop(std::move(items)); }

 Q_SIGNALS:
  void openProjectRequested(const OgpProject& project, const QStringList& initialImportPaths);
};

// The app's one best group photo project list controller, registered (and started) on first use over
// `deps`; later calls find the registered one. Null when the registry dropped it again at its start (a
// sign-out found then).
APP_EXPORT OgpProjectController* registeredOgpProjectController(ServiceRegistry& registry,
                                                                OgpProjectControllerDeps deps);
