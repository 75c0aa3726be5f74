#include "optimal_group_photo/page/pane/ogp_project_pane.h"

#include <QDebug>
#include <QVBoxLayout>
#include <exception>

#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/page/pane/ogp_project_card.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/project_card/project_list_pane_frame.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"

namespace {

QCoro::Task<> deleteWithController(QPointer<OgpProjectController> controller, std::int64_t projectId,
                                   std::function<void(const QString&)> log) {
  if (!controller) co_return;
  try {
    auto deleting = controller->deleteProject(projectId);
    co_await deleting;
  } catch (const std::exception& error) {
    // The controller keeps the list as it was; the card stays.
    log(QStringLiteral("ogp delete project: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace

OgpProjectController* registeredOgpProjectController(ServiceRegistry& registry, OgpProjectControllerDeps deps) {
  if (auto* registered = registry.find<OgpProjectController>()) return registered;
  return registry.put(std::make_unique<OgpProjectController>(std::move(deps)));
}

OgpProjectPane::OgpProjectPane(OgpPaneDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
  Q_ASSERT(_deps.controller != nullptr && _deps.clock);
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.debugLog) _deps.debugLog = [](const QString& line) { qDebug().noquote() << line; };
  if (!_deps.isTopmost) _deps.isTopmost = [](const QWidget* view) { return isViewOnTopmostRoute(view, nullptr); };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _frame = new ProjectListPaneFrame(
      ProjectListPaneFrameOptions{
          .header =
              ProjectPaneHeaderLook{
                  .title = QStringLiteral("最佳合照"),
                  .titlePixelSize = 18,
                  .titleWeight = QFont::Bold,
                  .subtitle = QStringLiteral("替换表情不佳的人脸，添加未出席的人物，得到最佳合照"),
                  .subtitlePixelSize = 12,
                  .tutorialHeight = 32,
                  .tutorialIcon = true,
              },
          .onTutorial =
              [this] {
                if (_deps.openHelpDocument) _deps.openHelpDocument(this, QString::fromLatin1(kHelpDocumentId));
              },
          .body =
              ProjectListBodyOptions{
                  .cardHeight = ogpProjectCardTotalHeight(),
                  .emptyTextPixelSize = 12,
                  .onCreate = [this] { showCreateProjectDialog(); },
                  .buildProjectCard = [this](int projectIndex, QSizeF cell) { return _buildCard(projectIndex, cell); },
              },
          .projectCount = static_cast<int>(_deps.controller->projects().size()),
          .dropExtensions = kDropExtOgp(),
          .isTopmost = _deps.isTopmost,
          .view = _deps.view,
          .onDroppedPhotos = [this](QString name, QStringList photos) {
            showCreateProjectDialog(std::move(name), std::move(photos));
          },
      },
      this);
  column->addWidget(_frame);

  connect(_deps.controller, &OgpProjectController::projectsChanged, this, &OgpProjectPane::_sync);
  connect(_deps.controller, &OgpProjectController::loadingChanged, this, &OgpProjectPane::_sync);
  _sync();
}

OgpProjectPane::~OgpProjectPane() = default;

std::unique_ptr<QWidget> OgpProjectPane::_buildCard(int projectIndex, QSizeF cell) {
  if (projectIndex >= static_cast<int>(_deps.controller->projects().size())) return nullptr;
  QPointer<OgpProjectPane> self(this);
  return buildOgpProjectCard(*_deps.controller, projectIndex, cell,
                             OgpProjectCardHooks{
                                 .open =
                                     [self](const OgpProject& project) {
                                       if (self) Q_EMIT self->openProjectRequested(project, {});
                                     },
                                 .rename =
                                     [self](const OgpProject& project) {
                                       if (self) self->showRenameProjectDialog(project);
                                     },
                                 .remove =
                                     [self](const OgpProject& project) {
                                       if (self) self->_deleteProject(project);
                                     },
                                 .now = [clock = _deps.clock] { return clock->now(); },
                             });
}

QLabel* OgpProjectPane::titleLabel() const { return _frame->header().title; }
QLabel* OgpProjectPane::subtitleLabel() const { return _frame->header().subtitle; }
QPushButton* OgpProjectPane::tutorialButton() const { return _frame->header().tutorial; }
DesktopImageDropTarget* OgpProjectPane::dropTarget() const { return _frame->dropTarget(); }
QWidget* OgpProjectPane::currentBody() const { return _frame->body()->currentWidget(); }
ProgressRing* OgpProjectPane::loadingRing() const { return _frame->body()->loadingRing(); }
LazyProjectListGrid* OgpProjectPane::grid() const { return _frame->body()->grid(); }
QWidget* OgpProjectPane::emptyState() const { return _frame->body()->emptyState(); }

void OgpProjectPane::_sync() {
  _frame->showList(_deps.controller->isLoading(), static_cast<int>(_deps.controller->projects().size()));
}

OgpProjectDialogContext OgpProjectPane::_dialogContext() {
  const QPointer<OgpProjectPane> self(this);
  return OgpProjectDialogContext{
      .controller = _deps.controller,
      .clock = _deps.clock,
      .view = _deps.view,
      .debugLog = _deps.debugLog,
      .onCreated =
          [self](const OgpProject& project, const QStringList& paths) {
            if (self) Q_EMIT self->openProjectRequested(project, paths);
          },
  };
}

QPointer<ProjectNameDialog> OgpProjectPane::showCreateProjectDialog(QString initialName,
                                                                    QStringList initialImportPaths) {
  return showOgpCreateProjectDialog(this, _dialogContext(), std::move(initialName), std::move(initialImportPaths));
}

QPointer<ProjectNameDialog> OgpProjectPane::showRenameProjectDialog(const OgpProject& project) {
  return showOgpRenameProjectDialog(this, _dialogContext(), project);
}

void OgpProjectPane::_deleteProject(const OgpProject& project) {
  deleteWithController(_deps.controller, project.id, _deps.debugLog);
}

QCoro::Task<> OgpProjectPane::onOgpListDrop(std::vector<DropItem> items) { return _frame->onListDrop(std::move(items)); }
