/*
 * Connects a tool's project list with the shared frame and the name dialogs. Both change signals
 * of the list lead to _sync, which passes the loading flag and count on to the frame; clicks and
 * drops come back through callbacks and end in showCreateProjectDialog. Creating a project and
 * building its card are left to the subclass through virtual methods. Dialogs and deletions run
 * asynchronously and may outlast the pane, so what they need is either copied or held by a
 * QPointer.
 */
#include "page/component/project_card/project_list_pane.h"

#include <QDebug>
#include <QVBoxLayout>
#include <exception>

#include "page/component/common/overlay_view_util.h"
#include "page/component/project_card/project_list_pane_frame.h"
#include "page/component/project_card/project_list_source.h"

namespace {

// The arguments are taken by value because a coroutine keeps its own copies of them: the task, the
// log function and the prefix stay valid after the caller has returned, even if the pane is
// destroyed meanwhile.
QCoro::Task<> logFailure(QCoro::Task<> running, std::function<void(const QString&)> log, QString prefix) {
  try {
    co_await running;
  } catch (const std::exception& error) {
    log(prefix + QString::fromUtf8(error.what()));
  }
}

// A finished task holding an empty function, the answer for "no project was created, nothing to
// run after closing".
QCoro::Task<std::function<void()>> nothingCreated() { co_return std::function<void()>{}; }

}  // namespace

ProjectListPane::ProjectListPane(ProjectListPaneLook look, ProjectListPaneDeps<ProjectListSource> deps,
                                 QWidget* parent)
    : QWidget(parent), _look(std::move(look)), _deps(std::move(deps)) {
  Q_ASSERT(_deps.controller != nullptr && _deps.clock);
  // Both defaults must be in place before the frame is built and before a dialog opens, as the
  // frame and _flow() take them from _deps. The default view needs the clock, hence the assertion
  // above.
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.debugLog) _deps.debugLog = [](const QString& line) { qDebug().noquote() << line; };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _frame = new ProjectListPaneFrame(
      ProjectListPaneFrameOptions{
          .header = _look.header,
          .onTutorial =
              [this] {
                if (_deps.openHelpDocument) _deps.openHelpDocument(this, _look.helpDocumentId);
              },
          .body =
              ProjectListBodyOptions{
                  .cardHeight = _look.cardHeight,
                  .emptyTextPixelSize = _look.emptyTextPixelSize,
                  .onCreate = [this] { showCreateProjectDialog(); },
                  .buildProjectCard = [this](int projectIndex,
                                             QSizeF cell) { return _buildProjectCard(projectIndex, cell); },
              },
          .projectCount = _deps.controller->projectCount(),
          .dropExtensions = _look.dropExtensions,
          .isTopmost = _deps.isTopmost,
          .view = _deps.view,
          .onDroppedPhotos = [this](QString name, QStringList photos) {
            showCreateProjectDialog(std::move(name), std::move(photos));
          },
          .parseDrop = _look.parseDrop,
      },
      this);
  column->addWidget(_frame);

  connect(_deps.controller, &ProjectListSource::projectsChanged, this, &ProjectListPane::_sync);
  connect(_deps.controller, &ProjectListSource::loadingChanged, this, &ProjectListPane::_sync);
  // The signals report only later changes; without this first call a list that is already loaded
  // would stay behind the ring.
  _sync();
}

ProjectListPane::~ProjectListPane() = default;

QLabel* ProjectListPane::titleLabel() const { return _frame->header().title; }
QLabel* ProjectListPane::subtitleLabel() const { return _frame->header().subtitle; }
QPushButton* ProjectListPane::tutorialButton() const { return _frame->header().tutorial; }
DesktopImageDropTarget* ProjectListPane::dropTarget() const { return _frame->dropTarget(); }
QWidget* ProjectListPane::currentBody() const { return _frame->body()->currentWidget(); }
ProgressRing* ProjectListPane::loadingRing() const { return _frame->body()->loadingRing(); }
LazyProjectListGrid* ProjectListPane::grid() const { return _frame->body()->grid(); }
QWidget* ProjectListPane::emptyState() const { return _frame->body()->emptyState(); }

void ProjectListPane::_sync() { _frame->showList(_deps.controller->isLoading(), _deps.controller->projectCount()); }

// Put together anew for each dialog, from the view and log the constructor has filled in if the
// tool gave none.
ProjectNameFlowContext ProjectListPane::_flow() const {
  return {.clock = _deps.clock, .view = _deps.view, .debugLog = _deps.debugLog, .logPrefix = _look.logPrefix};
}

QPointer<ProjectNameDialog> ProjectListPane::showCreateProjectDialog(QString initialName,
                                                                     QStringList initialImportPaths) {
  // The dialog's calls may come after the list or the pane has gone. Each call checks its pointer
  // first: a missing list gives no loading state at all, which differs from "not loading", and a
  // missing pane creates nothing.
  const QPointer<ProjectListSource> list(_deps.controller);
  const QPointer<ProjectListPane> self(this);
  return showProjectCreateDialog(
      this, _flow(),
      ProjectCreateCalls{
          .isLoading = [list]() -> std::optional<bool> {
            if (!list) return std::nullopt;
            return list->isLoading();
          },
          .create =
              [self, paths = std::move(initialImportPaths)](QString name, bool checked) {
                // The paths are copied out of the lambda on each call, not moved, so a second
                // attempt from the same dialog still carries the dropped photos.
                if (!self) return nothingCreated();
                return self->_createProject(std::move(name), checked, paths);
              },
      },
      [&] {
        // The tool's options come first and are then overwritten, so the name given by the caller
        // and the look's check box text win over whatever the tool put in these two fields.
        ProjectCreateDialogOptions options = _createDialogOptions();
        options.initialName = std::move(initialName);
        options.checkBoxText = _look.createCheckBoxText;
        return options;
      }());
}

ProjectCreateDialogOptions ProjectListPane::_createDialogOptions() { return {}; }

QPointer<ProjectNameDialog> ProjectListPane::_showRenameDialog(QString currentName, ProjectRenameCall rename) {
  return showProjectRenameDialog(this, _flow(), std::move(currentName), std::move(rename));
}

// A QCoro task starts at once and keeps running when its Task object is dropped, so nothing has to
// hold the result. A failure reading "disk full" is logged as the prefix, " delete project: " and
// that text.
void ProjectListPane::_runDeletion(QCoro::Task<> deleting) {
  logFailure(std::move(deleting), _deps.debugLog, _look.logPrefix + QStringLiteral(" delete project: "));
}

QCoro::Task<> ProjectListPane::onListDrop(std::vector<DropItem> items) { return _frame->onListDrop(std::move(items)); }
