// The part every tool's project pane shares: the header with the tool's title, its line and the tutorial
// button, above the list body inside the drop target, following the tool's project list (the ring while it
// loads, the grid of the create card and one card per project, or the dashed square for the first project);
// the create dialog (from the create card, the dashed square, or photos dropped on the list, which suggest
// the name), the rename dialog and deleting with its failure logged. A tool supplies its texts and sizes,
// its drop extensions, its creation and its cards; ListedProjectPane binds its list controller and records.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/project_card/project_name_flows.h"
#include "page/component/project_card/project_pane_header.h"
#include "utils/drop_import_paths.h"
#include "utils/project_list_pane_drop.h"

class AppClock;
class LazyProjectListGrid;
class ProgressRing;
class ProjectListPaneFrame;
class ProjectListSource;
class ProjectNameDialog;
class QLabel;
class QPushButton;
class ViewUtil;

// What a tool's pane looks like and says.
struct ProjectListPaneLook {
  ProjectPaneHeaderLook header;
  QString helpDocumentId;  // the tutorial's help document
  double cardHeight = 0;   // of a card 200 wide
  int emptyTextPixelSize = 14;
  ImportExtensions dropExtensions;
  QString createCheckBoxText;  // the create dialog's check box; empty: none
  QString logPrefix;           // the tool's short name at the head of its debug lines
  // Turns a drop into the suggested project; none: the dropExtensions' photos in natural order.
  ProjectListDropParser parseDrop{};
};

template <class List>
struct ProjectListPaneDeps {
  List* controller = nullptr;       // required; lives longer than the pane
  std::shared_ptr<ViewUtil> view;   // none: bars in the pane's overlay
  std::shared_ptr<AppClock> clock;  // required
  // Opens a help document by id; the pane asks for its look's document.
  std::function<void(QWidget* context, const QString& docId)> openHelpDocument;
  // Whether the pane's page is the one on top (drops are taken only then); none: no dialog over it (a tool's
  // pane puts withTopmostDefault's probe in).
  DesktopImageDropTarget::TopmostProbe isTopmost;
  std::function<void(const QString&)> debugLog;  // none: the debug log
};

class APP_EXPORT ProjectListPane : public QWidget {
  Q_OBJECT

 public:
  ~ProjectListPane() override;

  // The create dialog, prefilled with the name; the paths travel to the created project's page.
  QPointer<ProjectNameDialog> showCreateProjectDialog(QString initialName = {}, QStringList initialImportPaths = {});
  // A drop on the list: a suggested project of the photos found, or a warning when there are none.
  QCoro::Task<> onListDrop(std::vector<DropItem> items);

  QLabel* titleLabel() const;
  QLabel* subtitleLabel() const;
  QPushButton* tutorialButton() const;
  DesktopImageDropTarget* dropTarget() const;
  // The body's three states; the one shown is the body's current widget.
  QWidget* currentBody() const;
  ProgressRing* loadingRing() const;
  LazyProjectListGrid* grid() const;
  QWidget* emptyState() const;

 protected:
  ProjectListPane(ProjectListPaneLook look, ProjectListPaneDeps<ProjectListSource> deps, QWidget* parent);

  QPointer<ProjectNameDialog> _showRenameDialog(QString currentName, ProjectRenameCall rename);
  // Lets the deletion run; a failure is logged (the list keeps the project, so its card stays).
  void _runDeletion(QCoro::Task<> deleting);
  const std::shared_ptr<AppClock>& _clock() const { return _deps.clock; }

 private:
  // Creates the project from the trimmed name and the check box; hands back what to run once the dialog
  // has closed (none: nothing was created).
  virtual QCoro::Task<std::function<void()>> _createProject(QString name, bool checked, QStringList importPaths) = 0;
  // The card of the project at `projectIndex` of the list; null when there is none there.
  virtual std::unique_ptr<QWidget> _buildProjectCard(int projectIndex, QSizeF cell) = 0;
  // What the tool adds to the create dialog (its view, its check, width and blank-name warning), asked each
  // time the dialog opens; by default nothing beyond the look's check box.
  virtual ProjectCreateDialogOptions _createDialogOptions();

  void _sync();
  ProjectNameFlowContext _flow() const;

  ProjectListPaneLook _look;
  ProjectListPaneDeps<ProjectListSource> _deps;
  ProjectListPaneFrame* _frame = nullptr;
};
