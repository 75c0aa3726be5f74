// The face-clustering pane of the home frame: a header with the tool's title, its line and the tutorial
// button, above the project list. The list shows a progress ring while loading, the new-project card and
// one card per project (newest first) in the lazily built grid, or a dashed square to create the first
// project. Folders and photos dropped on the list suggest a new project of those photos. Opening a card,
// or creating a project, asks for the project's detail page through openProjectRequested.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_project.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "face_cluster/page/pane/fc_project_dialogs.h"

class AppClock;
class FcProjectController;
struct FcProjectControllerDeps;
class LazyProjectListGrid;
class ProgressRing;
class ProjectListPaneFrame;
class ProjectNameDialog;
class QLabel;
class QPushButton;
class ServiceRegistry;
class ViewUtil;

struct FcPaneDeps {
  FcProjectController* controller = nullptr;  // required; lives longer than the pane
  std::shared_ptr<ViewUtil> view;             // none: bars in the pane's overlay
  std::shared_ptr<AppClock> clock;            // required
  // Opens a help document by id; the pane asks for "0003".
  std::function<void(QWidget* context, const QString& docId)> openHelpDocument;
  // Whether the pane's page is the one on top (drops are taken only then); none: no dialog over it.
  DesktopImageDropTarget::TopmostProbe isTopmost;
  std::function<void(const QString&)> debugLog;  // none: the debug log
};

class APP_EXPORT FaceClusterPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCardHeight = 260;
  static constexpr const char* kHelpDocumentId = "0003";

  explicit FaceClusterPane(FcPaneDeps deps, QWidget* parent = nullptr);
  ~FaceClusterPane() override;

  // The project list the pane shows.
  FcProjectController& controller() const { return *_deps.controller; }

  // The create dialog, prefilled with the name; the paths travel to the created project's page.
  QPointer<ProjectNameDialog> showCreateProjectDialog(QString initialName = {}, QStringList initialImportPaths = {});
  QPointer<ProjectNameDialog> showRenameProjectDialog(const Project& project);
  // A drop on the list: a suggested project of the photos found, or a warning when there are none.
  QCoro::Task<> onFaceClusterListDrop(std::vector<DropItem> items);

  QLabel* titleLabel() const;
  QLabel* subtitleLabel() const;
  QPushButton* tutorialButton() const;
  DesktopImageDropTarget* dropTarget() const;
  // The body's three states; the one shown is the body's current widget.
  QWidget* currentBody() const;
  ProgressRing* loadingRing() const;
  LazyProjectListGrid* grid() const;
  QWidget* emptyState() const;

 Q_SIGNALS:
  void openProjectRequested(const Project& project, const QStringList& initialImportPaths);

 private:
  std::unique_ptr<QWidget> _buildCard(int projectIndex, QSizeF cell);
  void _sync();
  void _deleteProject(const Project& project);
  FcProjectDialogContext _dialogContext();

  FcPaneDeps _deps;
  ProjectListPaneFrame* _frame = nullptr;
};

// The app's one project list controller of face clustering, registered (and started) on first use over
// `deps`; later calls find the registered one.
APP_EXPORT FcProjectController& registeredFcProjectController(ServiceRegistry& registry, FcProjectControllerDeps deps);
