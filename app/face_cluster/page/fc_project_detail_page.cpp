#include "face_cluster/page/fc_project_detail_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/controller/fc_project_detail_entry.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/app_style.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/fc_export_dialog.h"
#include "face_cluster/page/component/fc_naming_menu.h"
#include "face_cluster/page/component/import_target_person_dialog.h"
#include "face_cluster/page/component/start_clustering_confirm_dialog.h"
#include "face_cluster/page/component/target_person_list_dialog.h"
#include "page/component/window/title_bar.h"
#include "face_cluster/page/fc_avatar_export_action.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "routes/service_registry.h"

namespace {

constexpr int kLoadingRingSide = 40;
constexpr int kBusyRingSide = 14;

QLabel* styledLabel(QWidget* parent, int pixelSize, QFont::Weight weight, QRgb colour) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
  return label;
}

// A run goes only while its page and controller are there to show it.
QCoro::Task<> startClusteringRun(QPointer<FcProjectDetailController> controller, QPointer<QWidget> page,
                                 bool withTargetPersons, bool filterPassersby, double faceQualityThreshold) {
  if (!controller || !page) co_return;
  const std::shared_ptr<FcDetailFlowPage> flowPage = FcDetailFlowPage::over(page, controller->context());
  FcClusteringFlow& clustering = controller->clustering();
  auto run = withTargetPersons ? clustering.startWithTargetPersons(flowPage, filterPassersby, faceQualityThreshold)
                               : clustering.start(flowPage, filterPassersby, faceQualityThreshold);
  co_await run;
}

// A controller operation runs only while the controller is there.
QCoro::Task<> runIfStillThere(QPointer<FcProjectDetailController> controller,
                              std::function<QCoro::Task<>(FcProjectDetailController&)> operation) {
  if (!controller) co_return;
  auto running = operation(*controller);
  co_await running;
}

// The action is held by the task: its run refers to it until the question has closed.
QCoro::Task<> exportAvatars(FcAvatarExportAction action, QPointer<QWidget> page) {
  if (!page) co_return;
  auto running = action.run(page);
  co_await running;
}

}  // namespace

std::unique_ptr<QWidget> fcClusteredViewPlaceholder(const Project& project) {
  auto placeholder = std::make_unique<QLabel>(QStringLiteral("%1 已分片，共 %2 个人物").arg(project.name).arg(project.personCount));
  placeholder->setAlignment(Qt::AlignCenter);
  placeholder->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  return placeholder;
}

FcProjectDetailPage::FcProjectDetailPage(FcProjectDetailPageDeps deps, Project project,
                                         std::optional<QStringList> initialImportPaths, QWidget* parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _project(std::move(project)),
      _initialImportPaths(std::move(initialImportPaths)) {
  Q_ASSERT(_deps.registry != nullptr && _deps.makeController);
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this);
  if (!_deps.makeClusteredView) _deps.makeClusteredView = &fcClusteredViewPlaceholder;
  if (!_deps.askStartClustering) _deps.askStartClustering = &StartClusteringConfirmDialog::ask;
  if (_deps.uncluster.registry == nullptr) _deps.uncluster.registry = _deps.registry;
  if (_deps.dialogs.registry == nullptr) _deps.dialogs.registry = _deps.registry;
  if (!_deps.dialogs.view) _deps.dialogs.view = _deps.view;
  _deps.dialogs = resolvedFcDialogServices(std::move(_deps.dialogs));
  _namingFlyout = new AppFlyoutController(this);
  _registry = _deps.registry;

  // The page background, the application palette's window colour.
  setAutoFillBackground(true);

  auto* leading = new QWidget;
  auto* leadingLayout = new QHBoxLayout(leading);
  leadingLayout->setContentsMargins(16, 0, 0, 0);
  leadingLayout->setSpacing(8);
  _title = styledLabel(leading, 14, QFont::Medium, app_style::kText);
  _photoCount = styledLabel(leading, 12, QFont::Normal, app_style::kSecondaryText);
  leadingLayout->addWidget(_title);
  leadingLayout->addWidget(_photoCount);
  _actions = new QWidget;
  _actionsLayout = new QHBoxLayout(_actions);
  _actionsLayout->setContentsMargins(0, 0, 10, 0);
  _actionsLayout->setSpacing(kActionSpacing);
  _titleBar = new TitleBar(_deps.chrome, leading, _actions, false, this);

  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  _layout->addWidget(_titleBar);

  // The same project's page, should one still be open, keeps its controller; this page then shares it.
  auto entry = std::make_unique<FcProjectDetailEntry>(_deps.view, _deps.makeController(_project, *_deps.view));
  if (FcProjectDetailEntry* registered = _deps.registry->put(std::move(entry), controllerTag(_project.id))) {
    _controller = &registered->controller();
    connect(_controller, &FcProjectDetailController::changed, this, &FcProjectDetailPage::_sync);
  }
  _sync();
}

FcProjectDetailPage::~FcProjectDetailPage() {
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
  if (_registry) _registry->remove<FcProjectDetailEntry>(controllerTag(_project.id));
}

FcProjectDetailController* FcProjectDetailPage::controller() const { return _controller.data(); }

UnclusterView* FcProjectDetailPage::unclusterView() const {
  return _bodyKind == Body::Unclustered ? static_cast<UnclusterView*>(_body) : nullptr;
}

void FcProjectDetailPage::_sync() {
  // A project whose row has vanished keeps the row the page was opened with.
  if (_controller) _project = _controller->project();
  _syncTitle();
  _syncActions();
  _syncBody();
}

void FcProjectDetailPage::_syncTitle() {
  _title->setText(_project.name);
  const bool showCount = !_project.isClustered && _project.imageCount > 0;
  _photoCount->setText(showCount ? QStringLiteral("共 %1张照片").arg(_project.imageCount) : QString());
  _photoCount->setVisible(showCount);
}

QPushButton* FcProjectDetailPage::_addAction(const QString& text, const char* styleName) {
  auto* button = new QPushButton(text, _actions);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setFixedHeight(kActionHeight);
  button->setCursor(Qt::PointingHandCursor);
  _actionsLayout->addWidget(button);
  return button;
}

void FcProjectDetailPage::_syncActions() {
  // A button may be rebuilt from its own click, so the old ones go once the event has been handled.
  for (QWidget* old : _actions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    _actionsLayout->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  _startButton = nullptr;
  _processingButton = nullptr;
  _resetButton = nullptr;
  _targetPersonButton = nullptr;
  _sceneButton = nullptr;
  _namingButton = nullptr;
  _avatarExportButton = nullptr;
  _exportButton = nullptr;
  if (_project.imageCount == 0 || !_controller) return;

  _addTargetPersonAction();
  if (_project.isClustered) {
    _addClusteredActions();
  } else if (_controller->clustering().isRunning()) {
    _processingButton = _addAction(QString(), app_style_names::kFilledButton);
    _processingButton->setEnabled(false);
    auto* inside = new QHBoxLayout(_processingButton);
    inside->setContentsMargins(12, 0, 12, 0);
    inside->setSpacing(6);
    auto* ring = new ProgressRing(_processingButton);
    ring->setFixedSize(kBusyRingSide, kBusyRingSide);
    ring->setStrokeWidth(2);
    inside->addWidget(ring);
    inside->addWidget(new QLabel(QStringLiteral("处理中..."), _processingButton));
    _processingButton->setMinimumWidth(inside->sizeHint().width());
  } else {
    const QString label = _controller->targetPersonCount() > 0 ? QStringLiteral("按目标人物分片") : QStringLiteral("开始分片");
    _startButton = _addAction(label, app_style_names::kFilledButton);
    connect(_startButton, &QPushButton::clicked, this, &FcProjectDetailPage::showStartClusteringConfirmDialog);
  }
}

void FcProjectDetailPage::_addTargetPersonAction() {
  // Persons can be imported only before clustering and while no run goes on; the list is always open.
  const int count = _controller->targetPersonCount();
  if (count > 0) {
    _targetPersonButton = _addAction(QStringLiteral("%1个目标人物").arg(count), app_style_names::kPlainButton);
    connect(_targetPersonButton, &QPushButton::clicked, this, &FcProjectDetailPage::showTargetPersonListDialog);
  } else if (!_controller->clustering().isRunning() && !_project.isClustered) {
    _targetPersonButton = _addAction(QStringLiteral("目标人物"), app_style_names::kPlainButton);
    connect(_targetPersonButton, &QPushButton::clicked, this, &FcProjectDetailPage::showImportTargetPersonDialog);
  }
}

void FcProjectDetailPage::_addClusteredActions() {
  _resetButton = _addAction(QStringLiteral("重新分片"), app_style_names::kPlainButton);
  connect(_resetButton, &QPushButton::clicked, this, &FcProjectDetailPage::showResetConfirmDialog);
  _sceneButton = _addAction(_project.isSceneSplit ? QStringLiteral("编辑场景") : QStringLiteral("拆分场景"),
                            app_style_names::kPlainButton);
  connect(_sceneButton, &QPushButton::clicked, this, &FcProjectDetailPage::splitOrEditScenes);
  _namingButton = _addAction(QStringLiteral("为人物命名"), app_style_names::kPlainButton);
  connect(_namingButton, &QPushButton::clicked, this, &FcProjectDetailPage::showNamingFlyout);
  _avatarExportButton = _addAction(QStringLiteral("导出所有头像"), app_style_names::kPlainButton);
  connect(_avatarExportButton, &QPushButton::clicked, this, &FcProjectDetailPage::confirmAndExportAllAvatars);
  _exportButton = _addAction(QStringLiteral("导出分片结果"), app_style_names::kFilledButton);
  connect(_exportButton, &QPushButton::clicked, this, &FcProjectDetailPage::showExportDialog);
}

std::unique_ptr<QWidget> FcProjectDetailPage::_makeBody(Body kind) {
  switch (kind) {
    case Body::Loading: {
      auto holder = std::make_unique<QWidget>();
      auto* layout = new QVBoxLayout(holder.get());
      auto* ring = new ProgressRing(holder.get());
      ring->setFixedSize(kLoadingRingSide, kLoadingRingSide);
      layout->addWidget(ring, 0, Qt::AlignCenter);
      return holder;
    }
    case Body::Unclustered:
      // The dropped photos are imported by the first view only.
      return std::make_unique<UnclusterView>(_deps.uncluster, _project, _controller->images(),
                                             std::exchange(_initialImportPaths, std::nullopt));
    case Body::Clustered: return _deps.makeClusteredView(_project);
  }
  return nullptr;
}

void FcProjectDetailPage::_syncBody() {
  Body kind = Body::Loading;
  if (_controller && !_controller->isLoading()) kind = _project.isClustered ? Body::Clustered : Body::Unclustered;
  if (_body != nullptr && kind == _bodyKind) {
    if (UnclusterView* view = unclusterView()) view->setImages(_controller->images());
    return;
  }
  // The old body goes first: its view's registration must end before the new one's begins.
  if (_body != nullptr) {
    _layout->removeWidget(_body);
    delete _body;
    _body = nullptr;
  }
  _bodyKind = kind;
  _body = _makeBody(kind).release();
  _layout->addWidget(_body, 1);
}

void FcProjectDetailPage::showStartClusteringConfirmDialog() {
  if (!_controller) return;
  // The run follows the target persons there were when the question was asked.
  const bool withTargetPersons = _controller->targetPersonCount() != 0;
  QPointer<FcProjectDetailController> controller = _controller;
  QPointer<QWidget> page(this);
  FcBackgroundTasks tasks = _tasks;
  auto onConfirm = [controller, page, withTargetPersons, tasks](bool filterPassersby, double threshold) mutable {
    tasks.start(startClusteringRun(controller, page, withTargetPersons, filterPassersby, threshold));
  };
  _tasks.start(_deps.askStartClustering(this, onConfirm));
}

void FcProjectDetailPage::showResetConfirmDialog() {
  if (!_controller) return;
  QPointer<FcProjectDetailController> controller = _controller;
  QPointer<QWidget> page(this);
  FcBackgroundTasks tasks = _tasks;
  auto onConfirm = [controller, page, tasks]() mutable {
    tasks.start(runIfStillThere(controller, [page](FcProjectDetailController& detail) {
      return detail.clustering().reset(FcDetailFlowPage::over(page, detail.context()));
    }));
  };
  ConfirmDialogOptions options;
  options.content = QStringLiteral("重新分片将会清除人物数据，确定继续吗？");
  options.cancelText = QStringLiteral("取消");
  options.confirmText = QStringLiteral("确定");
  _tasks.start(ViewUtilDialogs::showConfirmDialog(this, onConfirm, QStringLiteral("确定重新分片吗？"), std::move(options)));
}

void FcProjectDetailPage::showExportDialog() {
  if (!_controller) return;
  _tasks.start(showFcExportDialog(this, _controller, _deps.dialogs));
}

void FcProjectDetailPage::confirmAndExportAllAvatars() {
  if (!_controller) return;
  FcAvatarExportAction action{.controller = _controller, .events = _deps.dialogs.events, .pickers = _deps.dialogs.pickers};
  _tasks.start(exportAvatars(std::move(action), this));
}

void FcProjectDetailPage::showImportTargetPersonDialog() {
  if (_controller) openTargetPersonImportFromPage(this, _controller, _deps.dialogs);
}

void FcProjectDetailPage::showTargetPersonListDialog() {
  if (_controller) openTargetPersonListDialog(this, _controller, _deps.dialogs);
}

void FcProjectDetailPage::showNamingFlyout() {
  if (!_controller || _namingButton == nullptr) return;
  const std::int64_t projectId = _project.id;
  QPointer<ServiceRegistry> registry = _registry;
  FcAssistNamingDeps workbook{.database = _deps.dialogs.database,
                              .view = _deps.dialogs.view.get(),
                              .events = _deps.dialogs.events,
                              .clock = _deps.dialogs.clock,
                              .avatars = _controller->context().exportBackend,
                              .pickers = _deps.dialogs.pickers,
                              .findDetailController = [registry](std::int64_t id) -> FcProjectDetailController* {
                                return registry ? FcProjectDetailEntry::find(*registry, id) : nullptr;
                              }};
  FcNamingMenuContext context;
  context.page = this;
  context.starts = FcNamingStarts::of(_controller);
  context.view = _deps.dialogs.view.get();
  context.pickDirectory = _deps.dialogs.pickers.pickFolder;
  context.openAssistNaming = [projectId, workbook](QWidget* page) { showAssistNamingDialog(page, projectId, workbook); };
  showFcNamingFlyout(*_namingFlyout, _namingButton, std::move(context));
}

void FcProjectDetailPage::splitOrEditScenes() {
  if (!_controller) return;
  QPointer<QWidget> page(this);
  const bool split = _project.isSceneSplit;
  auto operation = [page, split](FcProjectDetailController& detail) -> QCoro::Task<> {
    const std::shared_ptr<FcDetailFlowPage> flowPage = FcDetailFlowPage::over(page, detail.context());
    if (split) {
      auto editing = detail.sceneSplit().editScenes(flowPage);
      co_await editing;
    } else {
      auto splitting = detail.sceneSplit().run(flowPage);
      co_await splitting;
    }
  };
  _tasks.start(runIfStillThere(_controller, operation));
}
