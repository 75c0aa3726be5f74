#include "face_cluster/page/pane/face_cluster_pane.h"

#include <QDebug>
#include <QVBoxLayout>
#include <exception>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/project_card/project_list_body.h"
#include "page/component/project_card/project_pane_header.h"
#include "face_cluster/page/pane/fc_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"
#include "utils/app_clock.h"
#include "utils/project_list_pane_drop.h"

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
  column->setSpacing(0);
  column->addWidget(_buildHeader().release());
  QPointer<FaceClusterPane> self(this);
  _dropTarget = new DesktopImageDropTarget(
      _buildBody().release(),
      [self](std::vector<DropItem> items) -> QCoro::Task<> {
        if (!self) co_return;
        auto handling = self->onFaceClusterListDrop(std::move(items));
        co_await handling;
      },
      _deps.isTopmost, std::nullopt, this);
  column->addWidget(_dropTarget, 1);

  connect(_deps.controller, &FcProjectController::projectsChanged, this, &FaceClusterPane::_sync);
  connect(_deps.controller, &FcProjectController::loadingChanged, this, &FaceClusterPane::_sync);
  _sync();
}

FaceClusterPane::~FaceClusterPane() = default;

std::unique_ptr<QWidget> FaceClusterPane::_buildHeader() {
  ProjectPaneHeader header = buildProjectPaneHeader(
      ProjectPaneHeaderLook{
          .title = QStringLiteral("人脸分片"),
          .titlePixelSize = 22,
          .titleWeight = QFont::DemiBold,
          .subtitle = QStringLiteral("通过AI对照片中的人脸进行归类，按人物拆分文件夹"),
          .subtitlePixelSize = 13,
          .tutorialHeight = std::nullopt,
          .tutorialIcon = false,
      },
      [this] {
        if (_deps.openHelpDocument) _deps.openHelpDocument(this, QString::fromLatin1(kHelpDocumentId));
      });
  _title = header.title;
  _subtitle = header.subtitle;
  _tutorial = header.tutorial;
  return std::move(header.widget);
}

std::unique_ptr<QWidget> FaceClusterPane::_buildBody() {
  auto body = std::make_unique<ProjectListBody>(
      ProjectListBodyOptions{
          .cardHeight = kCardHeight,
          .emptyTextPixelSize = 14,
          .onCreate = [this] { showCreateProjectDialog(); },
          .buildProjectCard = [this](int projectIndex, QSizeF cell) { return _buildCard(projectIndex, cell); },
      },
      static_cast<int>(_deps.controller->projects().size()));
  _body = body.get();
  return body;
}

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

QWidget* FaceClusterPane::currentBody() const { return _body->currentWidget(); }
ProgressRing* FaceClusterPane::loadingRing() const { return _body->loadingRing(); }
LazyProjectListGrid* FaceClusterPane::grid() const { return _body->grid(); }
QWidget* FaceClusterPane::emptyState() const { return _body->emptyState(); }

void FaceClusterPane::_sync() {
  _body->showList(_deps.controller->isLoading(), static_cast<int>(_deps.controller->projects().size()));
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
  QPointer<FaceClusterPane> self(this);
  auto parsing = parseNamedImagePathsDrop(std::move(items), imageImportExtensions());
  std::optional<NamedImagePathsDropParse> parsed = co_await parsing;
  if (!self || !isVisible()) co_return;
  if (!parsed) {
    _deps.view->showInfoBar({.content = QStringLiteral("未识别到支持的图片"),
                             .title = QStringLiteral("提示"),
                             .severity = InfoBarSeverity::Warning,
                             .seconds = std::nullopt});
    co_return;
  }
  showCreateProjectDialog(parsed->projectName, parsed->imagePaths);
}
