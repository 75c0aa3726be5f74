#include "face_cluster/page/pane/face_cluster_pane.h"

#include <QDebug>
#include <QVBoxLayout>
#include <exception>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/project_card/project_list_pane_frame.h"
#include "face_cluster/page/pane/fc_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"

namespace {

// Holds the list controller in the registry for the life of the app.
class FcProjectControllerEntry final : public RegisteredController {
 public:
  explicit FcProjectControllerEntry(FcProjectControllerDeps deps) : controller(std::move(deps)) {}
  void onInit() override { controller.onInit(); }
  void onClose() override { controller.onClose(); }
  FcProjectController controller;
};

QCoro::Task<> deleteWithController(QPointer<FcProjectController> controller, std::int64_t projectId,
                                   std::function<void(const QString&)> log) {
  if (!controller) co_return;
  try {
    auto deleting = controller->deleteProject(projectId);
    co_await deleting;
  } catch (const std::exception& error) {
    // The controller keeps the list as it was; the card stays.
    log(QStringLiteral("fc delete project: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace

FcProjectController& registeredFcProjectController(ServiceRegistry& registry, FcProjectControllerDeps deps) {
  auto* entry = registry.find<FcProjectControllerEntry>();
  if (!entry) entry = registry.put(std::make_unique<FcProjectControllerEntry>(std::move(deps)));
  return entry->controller;
}

FaceClusterPane::FaceClusterPane(FcPaneDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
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
                  .title = QStringLiteral("人脸分片"),
                  .titlePixelSize = 22,
                  .titleWeight = QFont::DemiBold,
                  .subtitle = QStringLiteral("通过AI对照片中的人脸进行归类，按人物拆分文件夹"),
                  .subtitlePixelSize = 13,
                  .tutorialHeight = std::nullopt,
                  .tutorialIcon = false,
              },
          .onTutorial =
              [this] {
                if (_deps.openHelpDocument) _deps.openHelpDocument(this, QString::fromLatin1(kHelpDocumentId));
              },
          .body =
              ProjectListBodyOptions{
                  .cardHeight = kCardHeight,
                  .emptyTextPixelSize = 14,
                  .onCreate = [this] { showCreateProjectDialog(); },
                  .buildProjectCard = [this](int projectIndex, QSizeF cell) { return _buildCard(projectIndex, cell); },
              },
          .projectCount = static_cast<int>(_deps.controller->projects().size()),
          .dropExtensions = imageImportExtensions(),
          .isTopmost = _deps.isTopmost,
          .view = _deps.view,
          .onDroppedPhotos = [this](QString name, QStringList photos) {
            showCreateProjectDialog(std::move(name), std::move(photos));
          },
      },
      this);
  column->addWidget(_frame);

  connect(_deps.controller, &FcProjectController::projectsChanged, this, &FaceClusterPane::_sync);
  connect(_deps.controller, &FcProjectController::loadingChanged, this, &FaceClusterPane::_sync);
  _sync();
}

FaceClusterPane::~FaceClusterPane() = default;

std::unique_ptr<QWidget> FaceClusterPane::_buildCard(int projectIndex, QSizeF cell) {
  if (projectIndex >= static_cast<int>(_deps.controller->projects().size())) return nullptr;
  QPointer<FaceClusterPane> self(this);
  return buildFcProjectCard(*_deps.controller, projectIndex, cell,
                            FcProjectCardHooks{
                                .open =
                                    [self](const Project& project) {
                                      if (self) Q_EMIT self->openProjectRequested(project, {});
                                    },
                                .rename =
                                    [self](const Project& project) {
                                      if (self) self->showRenameProjectDialog(project);
                                    },
                                .remove =
                                    [self](const Project& project) {
                                      if (self) self->_deleteProject(project);
                                    },
                                .now = [clock = _deps.clock] { return clock->now(); },
                            });
}

QLabel* FaceClusterPane::titleLabel() const { return _frame->header().title; }
QLabel* FaceClusterPane::subtitleLabel() const { return _frame->header().subtitle; }
QPushButton* FaceClusterPane::tutorialButton() const { return _frame->header().tutorial; }
DesktopImageDropTarget* FaceClusterPane::dropTarget() const { return _frame->dropTarget(); }
QWidget* FaceClusterPane::currentBody() const { return _frame->body()->currentWidget(); }
ProgressRing* FaceClusterPane::loadingRing() const { return _frame->body()->loadingRing(); }
LazyProjectListGrid* FaceClusterPane::grid() const { return _frame->body()->grid(); }
QWidget* FaceClusterPane::emptyState() const { return _frame->body()->emptyState(); }

void FaceClusterPane::_sync() {
  _frame->showList(_deps.controller->isLoading(), static_cast<int>(_deps.controller->projects().size()));
}

FcProjectDialogContext FaceClusterPane::_dialogContext() {
  const QPointer<FaceClusterPane> self(this);
  return FcProjectDialogContext{
      .controller = _deps.controller,
      .clock = _deps.clock,
      .view = _deps.view,
      .debugLog = _deps.debugLog,
      .onCreated =
          [self](const Project& project, const QStringList& paths) {
            if (self) Q_EMIT self->openProjectRequested(project, paths);
          },
  };
}

QPointer<ProjectNameDialog> FaceClusterPane::showCreateProjectDialog(QString initialName,
                                                                     QStringList initialImportPaths) {
  return showFcCreateProjectDialog(this, _dialogContext(), std::move(initialName), std::move(initialImportPaths));
}

QPointer<ProjectNameDialog> FaceClusterPane::showRenameProjectDialog(const Project& project) {
  return showFcRenameProjectDialog(this, _dialogContext(), project);
}

void FaceClusterPane::_deleteProject(const Project& project) {
  deleteWithController(_deps.controller, project.id, _deps.debugLog);
}

QCoro::Task<> FaceClusterPane::onFaceClusterListDrop(std::vector<DropItem> items) {
  return _frame->onListDrop(std::move(items));
}
