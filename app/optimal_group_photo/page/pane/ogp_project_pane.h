// The best group photo's project pane of the home frame: a header with the tool's title, its line and the
// tutorial button, above the project list. The list shows a progress ring while loading, the create card
// and one card per project (newest first) in the lazily built grid, or a dashed square to create the first
// project. Photos and folders dropped on the list suggest a new project of those photos. Opening a card, or
// creating a project, asks for the project's detail page through openProjectRequested.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/page/pane/ogp_project_dialogs.h"
#include "page/component/common/desktop_image_drop_target.h"

class AppClock;
class LazyProjectListGrid;
class OgpProjectController;
struct OgpProjectControllerDeps;
class ProgressRing;
class ProjectListPaneFrame;
class ProjectNameDialog;
class QLabel;
class QPushButton;
class ServiceRegistry;
class ViewUtil;

struct OgpPaneDeps {
  OgpProjectController* controller = nullptr;  // required; lives longer than the pane
  std::shared_ptr<ViewUtil> view;              // none: bars in the pane's overlay
  std::shared_ptr<AppClock> clock;             // required
  // Opens a help document by id; the pane asks for "0006".
  std::function<void(QWidget* context, const QString& docId)> openHelpDocument;
  // Whether the pane's page is the one on top (drops are taken only then); none: no dialog over it.
  DesktopImageDropTarget::TopmostProbe isTopmost;
  std::function<void(const QString&)> debugLog;  // none: the debug log
};

class APP_EXPORT OgpProjectPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHelpDocumentId = "0006";

  explicit OgpProjectPane(OgpPaneDeps deps, QWidget* parent = nullptr);
  ~OgpProjectPane() override;

  // The create dialog, prefilled with the name; the paths travel to the created project's page.
  QPointer<ProjectNameDialog> showCreateProjectDialog(QString initialName = {}, QStringList initialImportPaths = {});
  QPointer<ProjectNameDialog> showRenameProjectDialog(const OgpProject& project);
  // A drop on the list: a suggested project of the photos found, or a warning when there are none.
  QCoro::Task<> onOgpListDrop(std::vector<DropItem> items);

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
  void openProjectRequested(const OgpProject& project, const QStringList& initialImportPaths);

 private:
  std::unique_ptr<QWidget> _buildCard(int projectIndex, QSizeF cell);
  void _sync();
  void _deleteProject(const OgpProject& project);
  OgpProjectDialogContext _dialogContext();

  OgpPaneDeps _deps;
  ProjectListPaneFrame* _frame = nullptr;
};

// The app's one best group photo project list controller, registered (and started) on first use over
// `deps`; later calls find the registered one. Null when the registry dropped it again at its start (a
// sign-out found then).
APP_EXPORT OgpProjectController* registeredOgpProjectController(ServiceRegistry& registry,
                                                                OgpProjectControllerDeps deps);
