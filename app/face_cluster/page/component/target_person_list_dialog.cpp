#include "face_cluster/page/component/target_person_list_dialog.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/target_person_repository.h"
#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/my_title_bar.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"
#include "face_cluster/page/component/import_target_person_dialog.h"
#include "face_cluster/page/component/target_person_tile.h"
#include "face_cluster/page/fc_detail_flow_page.h"
#include "routes/service_registry.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace {

constexpr int kNameLineFontSize = 11;

void showBar(ViewUtil& view, InfoBarSeverity severity, const QString& title, const QString& content = {}) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  view.showInfoBar(options);
}

void logFailure(const char* what, const std::exception& error) {
  qDebug().noquote() << QStringLiteral("❌ %1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error.what()));
}

ConfirmDialogOptions confirmTexts(const QString& content, const QString& confirmText) {
  ConfirmDialogOptions options;
  options.content = content;
  options.confirmText = confirmText;
  options.cancelText = QStringLiteral("取消");
  return options;
}

QPushButton* headerButton(const QString& text, const char* styleName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(32);
  return button;
}

}  // namespace

TargetPersonListDialog::TargetPersonListDialog(QPointer<FcProjectDetailController> controller,
                                               QPointer<QWidget> pageContext, FcDialogServices services,
                                               QWidget* parent)
    : QWidget(parent),
      _controller(std::move(controller)),
      _pageContext(std::move(pageContext)),
      _services(resolvedFcDialogServices(std::move(services))),
      _projectId(_controller ? _controller->project().id : 0),
      _tasks(std::make_unique<FcBackgroundTasks>()) {
  setMinimumHeight(kMaxHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(_buildHeader());
  column->addWidget(_buildTabs());
  _body = new QStackedWidget(this);
  _ring = new ProgressRing(_body);
  _ring->setFixedSize(90, 90);
  auto* ringPage = new QWidget(_body);
  auto* ringLayout = new QVBoxLayout(ringPage);
  ringLayout->addWidget(_ring, 0, Qt::AlignCenter);
  _body->addWidget(ringPage);
  _empty = fc_dialog_widgets::secondaryLabel(QStringLiteral("暂无目标人物"), _body, 14);
  _empty->setAlignment(Qt::AlignCenter);
  _body->addWidget(_empty);
  _scroll = new QScrollArea(_body);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fc_dialog_widgets::makeTransparent(*_scroll);
  _body->addWidget(_scroll);
  column->addWidget(_body, 1);
  if (_controller) connect(_controller, &FcProjectDetailController::changed, this, &TargetPersonListDialog::_redraw);
  _redraw();
  QPointer<TargetPersonListDialog> self(this);
  _loadTimer = _services.clock->singleShot(kLoadDelayMs, [self] {
    if (self) self->_run(self->loadTargetPersons());
  });
}

TargetPersonListDialog::~TargetPersonListDialog() = default;

QWidget* TargetPersonListDialog::_buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("targetPersonHeader"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(QStringLiteral("#targetPersonHeader { background: %1; border-top-left-radius: 8px; "
                                       "border-top-right-radius: 8px; }")
                            .arg(QColor::fromRgba(app_style::kHeaderBackground).name()));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 6, 4, 6);
  row->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("目标人物"), header);
  title->setStyleSheet(QStringLiteral("color: white;"));
  QFont titleFont = title->font();
  titleFont.setPointSize(16);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  row->addWidget(title);
  _count = fc_dialog_widgets::secondaryLabel(QString(), header, 12);
  row->addWidget(_count);
  row->addStretch(1);

  _actions = new QWidget(header);
  auto* actions = new QHBoxLayout(_actions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(8);
  _clearAll = headerButton(QStringLiteral("全部清空"), app_style_names::kPlainButton, _actions);
  _reimport = headerButton(QStringLiteral("重新导入"), app_style_names::kPlainButton, _actions);
  _start = headerButton(QStringLiteral("按目标人物分片"), app_style_names::kFilledButton, _actions);
  for (QPushButton* button : {_clearAll, _reimport, _start}) actions->addWidget(button);
  connect(_clearAll, &QPushButton::clicked, this, [this] { _run(_handleClearAll()); });
  connect(_reimport, &QPushButton::clicked, this, [this] { _run(_handleReimport()); });
  connect(_start, &QPushButton::clicked, this, [this] { _run(_handleStartClustering()); });
  row->addWidget(_actions);
  row->addWidget(MyTitleBar::forDialog({}, header));
  return header;
}

QWidget* TargetPersonListDialog::_buildTabs() {
  _tabRow = new QWidget(this);
  auto* row = new QHBoxLayout(_tabRow);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(10);
  for (int tab = kAll; tab <= kUnmatched; ++tab) {
    auto* chip = new QPushButton(_tabRow);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [this, tab] { onTabChanged(tab); });
    row->addWidget(chip);
    _tabs[static_cast<std::size_t>(tab)] = chip;
  }
  row->addStretch(1);
  return _tabRow;
}

bool TargetPersonListDialog::isClustered() const { return _controller && _controller->project().isClustered; }

bool TargetPersonListDialog::isEditable() const {
  return _controller && !_controller->clustering().isRunning() && !_controller->project().isClustered;
}

bool TargetPersonListDialog::showsProgressRing() const { return _body->currentIndex() == 0; }
bool TargetPersonListDialog::showsEmptyText() const { return _body->currentWidget() == _empty; }

void TargetPersonListDialog::_run(QCoro::Task<> task) { _tasks->start(std::move(task)); }

QCoro::Task<> TargetPersonListDialog::loadTargetPersons() {
  QPointer<TargetPersonListDialog> self(this);
  const std::uint64_t generation = ++_loadGeneration;
  _isLoading = true;
  _redraw();
  const bool clustered = isClustered();
  TargetPersonRepository repository(*_services.database, _services.clock);
  const std::int64_t projectId = _projectId;
  std::vector<TargetPersonModel> all;
  std::vector<TargetPersonModel> matched;
  std::vector<TargetPersonModel> unmatched;
  try {
    auto reading = repository.getProjectTargetPersons(projectId, clustered);
    all = co_await reading;
    if (clustered) {
      auto readingMatched = repository.getMatchedTargetPersons(projectId);
      matched = co_await readingMatched;
      auto readingUnmatched = repository.getUnmatchedTargetPersons(projectId);
      unmatched = co_await readingUnmatched;
    }
  } catch (const std::exception& error) {
    logFailure("加载目标人物失败", error);
  }
  // A later load (after a deletion) has the newer lists; this one's answer is dropped.
  if (!self || generation != self->_loadGeneration) co_return;
  self->_allPersons = std::move(all);
  self->_matchedPersons = std::move(matched);
  self->_unmatchedPersons = std::move(unmatched);
  self->_displayedPersons = self->_personsOfTab(self->_currentTab);
  self->_isLoading = false;
  self->_redraw();
}

std::vector<TargetPersonModel> TargetPersonListDialog::_personsOfTab(int tab) const {
  switch (tab) {
    case kMatched: return _matchedPersons;
    case kUnmatched: return _unmatchedPersons;
    default: return _allPersons;
  }
}

void TargetPersonListDialog::onTabChanged(int tab) {
  _currentTab = tab;
  _displayedPersons = _personsOfTab(tab);
  _redraw();
}

void TargetPersonListDialog::_redraw() {
  const bool clustered = isClustered();
  _count->setText(QStringLiteral("共 %1 个").arg(_allPersons.size()));
  _actions->setVisible(!_allPersons.empty() && isEditable());
  _tabRow->setVisible(clustered);
  const std::array<std::size_t, 3> counts{_allPersons.size(), _matchedPersons.size(), _unmatchedPersons.size()};
  const std::array<QString, 3> names{QStringLiteral("全部"), QStringLiteral("已匹配"), QStringLiteral("未匹配")};
  for (int tab = kAll; tab <= kUnmatched; ++tab) {
    const auto index = static_cast<std::size_t>(tab);
    const bool current = tab == _currentTab;
    _tabs[index]->setText(QStringLiteral("%1 %2").arg(names[index]).arg(counts[index]));
    _tabs[index]->setProperty("current", current);
    _tabs[index]->setStyleSheet(
        current ? QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 14px; padding: 4px 14px; "
                                 "background: transparent; }")
                      .arg(QColor::fromRgba(app_style::kAccentGreen).name())
                : QStringLiteral("QPushButton { color: white; border: none; border-radius: 14px; padding: 4px 14px; "
                                 "background: rgba(255,255,255,20); }"));
  }
  if (_isLoading) {
    _body->setCurrentIndex(0);
  } else if (_displayedPersons.empty()) {
    _body->setCurrentWidget(_empty);
  } else {
    _body->setCurrentWidget(_scroll);
  }
  _rebuildGrid();
}

void TargetPersonListDialog::_rebuildGrid() {
  // The controller notifies on every progress step of its flows; the tiles are rebuilt only when what they
  // show has changed, so that their avatars are not decoded again and again.
  std::vector<std::int64_t> shown;
  for (const TargetPersonModel& person : _displayedPersons) shown.push_back(person.id);
  GridKey key{_isLoading, isEditable(), isClustered(), std::move(shown)};
  if (_builtGrid && *_builtGrid == key) return;
  _builtGrid = std::move(key);
  _tiles.clear();
  auto* host = new QWidget;
  auto* grid = new QGridLayout(host);
  grid->setContentsMargins(20, 0, 20, 20);
  grid->setSpacing(kSpacing);
  grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  if (!_isLoading) {
    const FcTargetPersonTile::Mode mode{.editable = isEditable(), .clustered = isClustered()};
    for (std::size_t index = 0; index < _displayedPersons.size(); ++index) {
      const TargetPersonModel& person = _displayedPersons[index];
      auto* tile = new FcTargetPersonTile(person, mode, mode.clustered ? _nameLine(person) : nullptr, {}, host);
      const std::int64_t personId = person.id;
      connect(tile, &FcTargetPersonTile::deleteRequested, this, [this, personId] { _run(_handleDelete(personId)); });
      connect(tile, &FcTargetPersonTile::clicked, this, [this, person] { _run(_handleMatchedPersonTap(person)); });
      grid->addWidget(tile, static_cast<int>(index) / kColumns, static_cast<int>(index) % kColumns);
      _tiles.push_back(tile);
    }
  }
  _scroll->setWidget(host);  // drops the previous grid
  _layoutTiles();
}

void TargetPersonListDialog::_layoutTiles() {
  // The dialog's width less the grid's margins and room for a scroll bar.
  const int available = std::max(1, width() - 40 - _scroll->verticalScrollBar()->sizeHint().width());
  const int width = std::max(1, (available - (kColumns - 1) * kSpacing) / kColumns);
  const int height = static_cast<int>(std::lround(width / tileAspectRatio()));
  for (FcTargetPersonTile* tile : _tiles) tile->setFixedSize(width, height);
}

void TargetPersonListDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutTiles();
}

std::unique_ptr<QWidget> TargetPersonListDialog::_nameLine(const TargetPersonModel& person) {
  if (!person.clusterId) return nullptr;
  QPointer<TargetPersonListDialog> self(this);
  FcRenamePerson rename = [self](std::int64_t clusterId, std::optional<QString> name) -> QCoro::Task<> {
    if (!self) co_return;
    auto renaming = self->renameMatchedPerson(clusterId, std::move(name));
    co_await renaming;
  };
  return _services.makeNameLine(*person.clusterId, person.clusterName, rename, kNameLineFontSize);
}

QCoro::Task<> TargetPersonListDialog::renameMatchedPerson(std::int64_t clusterId, std::optional<QString> name) {
  const FcDialogServices services = _services;
  try {
    ClusterRepository clusters(*services.database, services.clock);
    auto storing = clusters.setClusterName(clusterId, name);
    co_await storing;
    QVariantMap payload;
    payload.insert(QStringLiteral("clusterId"), QVariant::fromValue<qint64>(clusterId));
    payload.insert(QStringLiteral("newName"), name ? QVariant(*name) : QVariant());
    services.events->emit(QString::fromLatin1(fc_events::kClusterRenamed), payload);
  } catch (const std::exception& error) {
    logFailure("重命名聚类失败", error);
    showBar(*services.view, InfoBarSeverity::Error, QStringLiteral("重命名失败"), QStringLiteral("重命名人物时发生错误"));
  }
}

void TargetPersonListDialog::_announceTargetPersonsUpdated() const {
  _services.events->emit(QString::fromLatin1(fc_events::kTargetPersonsUpdated), QVariant::fromValue<qint64>(_projectId));
}

QCoro::Task<> TargetPersonListDialog::_handleClearAll() {
  if (_allPersons.empty()) {
    showBar(*_services.view, InfoBarSeverity::Info, QStringLiteral("提示"), QStringLiteral("没有目标人物需要清空"));
    co_return;
  }
  QPointer<TargetPersonListDialog> self(this);
  std::function<void()> onConfirm = [self] {
    if (self) self->_run(self->_clearAllConfirmed());
  };
  auto asking = ViewUtilDialogs::showConfirmDialog(
      this, onConfirm, QStringLiteral("确认清空"),
      confirmTexts(QStringLiteral("确定要清空所有目标人物吗？此操作不可恢复。"), QStringLiteral("清空")));
  co_await asking;
}

QCoro::Task<> TargetPersonListDialog::_clearAllConfirmed() {
  QPointer<TargetPersonListDialog> self(this);
  const FcDialogServices services = _services;
  try {
    TargetPersonRepository repository(*services.database, services.clock);
    auto deleting = repository.deleteAllTargetPersons(_projectId);
    co_await deleting;
    if (self) {
      auto reloading = self->loadTargetPersons();
      co_await reloading;
    }
    if (self) self->_announceTargetPersonsUpdated();
    showBar(*services.view, InfoBarSeverity::Success, QStringLiteral("清空成功"), QStringLiteral("所有目标人物已清空"));
  } catch (const std::exception& error) {
    logFailure("清空目标人物失败", error);
    showBar(*services.view, InfoBarSeverity::Error, QStringLiteral("清空失败"), QStringLiteral("清空目标人物时发生错误"));
  }
}

QCoro::Task<> TargetPersonListDialog::_handleReimport() {
  QPointer<TargetPersonListDialog> self(this);
  std::function<void()> onComplete = [self] {
    if (self) self->_run(self->loadTargetPersons());
  };
  QPointer<DialogRoute> route = openImportTargetPersonDialog(this, _controller, _services.pickers, onComplete);
  if (!route) co_return;
  auto closing = route->waitFinished();
  co_await closing;
}

QCoro::Task<> TargetPersonListDialog::_handleStartClustering() {
  QPointer<TargetPersonListDialog> self(this);
  const FcDialogServices services = _services;
  std::vector<ImageModel> images;
  try {
    ImageRepository repository(*services.database, services.clock);
    auto reading = repository.getProjectImages(_projectId);
    images = co_await reading;
  } catch (const std::exception& error) {
    logFailure("读取项目照片失败", error);
    co_return;
  }
  if (images.empty()) {
    showBar(*services.view, InfoBarSeverity::Warning, QStringLiteral("提示"), QStringLiteral("没有待分片的照片"));
    co_return;
  }
  if (!self) co_return;
  const bool withTargetPersons = !self->_allPersons.empty();
  QPointer<FcProjectDetailController> controller = self->_controller;
  QPointer<QWidget> runContext = self->_pageContext;
  std::function<void(bool, double)> onConfirm = [self, controller, runContext, withTargetPersons](bool filterPassersby,
                                                                                                  double threshold) {
    if (self) DialogRoute::finishOf(self);
    if (!controller) return;
    // One turn of the event loop later, so that the list has gone before the run's dialog comes up.
    QMetaObject::invokeMethod(
        controller.data(),
        [controller, runContext, withTargetPersons, filterPassersby, threshold] {
          FcBackgroundTasks tasks;
          const std::shared_ptr<FcDetailFlowPage> page = FcDetailFlowPage::over(runContext, controller->context());
          FcClusteringFlow& clustering = controller->clustering();
          tasks.start(withTargetPersons ? clustering.startWithTargetPersons(page, filterPassersby, threshold)
                                        : clustering.start(page, filterPassersby, threshold));
        },
        Qt::QueuedConnection);
  };
  auto asking = services.askStartClustering(self.data(), onConfirm);
  co_await asking;
}

QCoro::Task<> TargetPersonListDialog::_handleDelete(std::int64_t targetPersonId) {
  QPointer<TargetPersonListDialog> self(this);
  std::function<void()> onConfirm = [self, targetPersonId] {
    if (self) self->_run(self->_deleteConfirmed(targetPersonId));
  };
  auto asking = ViewUtilDialogs::showConfirmDialog(
      this, onConfirm, QStringLiteral("确认删除"),
      confirmTexts(QStringLiteral("确定要删除这个目标人物吗？删除后无法恢复。"), QStringLiteral("删除")));
  co_await asking;
}

QCoro::Task<> TargetPersonListDialog::_deleteConfirmed(std::int64_t targetPersonId) {
  QPointer<TargetPersonListDialog> self(this);
  const FcDialogServices services = _services;
  try {
    TargetPersonRepository repository(*services.database, services.clock);
    auto deleting = repository.deleteTargetPerson(targetPersonId);
    co_await deleting;
    if (self) {
      auto reloading = self->loadTargetPersons();
      co_await reloading;
    }
    if (self) self->_announceTargetPersonsUpdated();
    showBar(*services.view, InfoBarSeverity::Success, QStringLiteral("删除成功"), QStringLiteral("目标人物已删除"));
  } catch (const std::exception& error) {
    logFailure("删除目标人物失败", error);
    showBar(*services.view, InfoBarSeverity::Error, QStringLiteral("删除失败"), QStringLiteral("删除目标人物时发生错误"));
  }
}

QCoro::Task<> TargetPersonListDialog::_handleMatchedPersonTap(TargetPersonModel person) {
  if (!person.clusterId) co_return;
  QPointer<TargetPersonListDialog> self(this);
  const std::int64_t clusterId = *person.clusterId;
  const QString name = fcClusterDisplayName(clusterId, person.clusterName);
  const FcDialogServices services = _services;
  const std::int64_t projectId = _projectId;
  const bool clustered = isClustered();
  std::function<void()> onConfirm = [self, services, projectId, clustered, clusterId] {
    if (self) DialogRoute::finishOf(self);
    if (!clustered) return;
    FcBackgroundTasks tasks;
    tasks.start(switchToFcCluster(services, projectId, clusterId));
  };
  auto asking = ViewUtilDialogs::showConfirmDialog(
      this, onConfirm, QStringLiteral("前往该人物"),
      confirmTexts(QStringLiteral("是否前往查看\"%1\"的图片？").arg(name), QStringLiteral("前往")));
  co_await asking;
}

QCoro::Task<> switchToFcCluster(FcDialogServices services, std::int64_t projectId, std::int64_t clusterId) {
  services = resolvedFcDialogServices(std::move(services));
  try {
    QPointer<FcClusteredController> controller =
        services.registry ? services.registry->find<FcClusteredController>(controllerTag(projectId)) : nullptr;
    if (!controller) throw std::runtime_error("the project's clustered view is not open");
    const std::vector<ClusterModel> persons = controller->clusters();
    const auto found = std::find_if(persons.begin(), persons.end(),
                                    [clusterId](const ClusterModel& person) { return person.id == clusterId; });
    if (found == persons.end()) throw std::runtime_error("no person " + std::to_string(clusterId));
    FcClusterClick click;
    click.isShiftPressed = false;
    click.shouldScrollToCluster = true;
    auto selecting = controller->toggleClusterSelection(*found, false, click);
    co_await selecting;
  } catch (const std::exception& error) {
    logFailure("找不到目标聚类", error);
    showBar(*services.view, InfoBarSeverity::Error, QStringLiteral("跳转失败"), QStringLiteral("找不到对应的人物"));
  }
}

QPointer<DialogRoute> openTargetPersonListDialog(QWidget* context, QPointer<FcProjectDetailController> controller,
                                                 FcDialogServices services) {
  if (!controller) return nullptr;
  CommonDialogOptions options;
  options.width = TargetPersonListDialog::kMaxWidth;
  options.height = TargetPersonListDialog::kMaxHeight;
  options.expand = true;
  options.showHeader = false;
  auto list = std::make_unique<TargetPersonListDialog>(controller, QPointer<QWidget>(context), std::move(services));
  return DialogRoute::open(context, std::make_unique<CommonDialog>(options, std::move(list)));
}

QPointer<DialogRoute> openTargetPersonImportFromPage(QWidget* page, QPointer<FcProjectDetailController> controller,
                                                     FcDialogServices services) {
  if (!controller) return nullptr;
  services = resolvedFcDialogServices(std::move(services));
  QPointer<QWidget> shownPage(page);
  auto openList = [shownPage, controller, services] {
    if (shownPage) openTargetPersonListDialog(shownPage, controller, services);
  };
  return openImportTargetPersonDialog(page, controller, services.pickers, std::move(openList));
}
