#include "face_cluster/page/component/person_selector_dialog.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/data/cluster_repository.h"
#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/my_title_bar.h"
#include "page/component/common/progress_ring.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"
#include "routes/service_registry.h"
#include "utils/view_util.h"

namespace {

constexpr double kAvatarSize = 145;
constexpr int kAvatarDecodeWidth = 200;
constexpr double kAvatarRadius = 6;
constexpr double kPlaceholderSize = 140;
constexpr int kSpacing = 15;
constexpr double kTileAspect = 0.84;

QString accentName() { return QColor::fromRgba(app_style::kAccentGreen).name(); }

std::unique_ptr<QWidget> personAvatar(const ClusterModel& person) {
  if (!person.representativeFace) return faceBoxPlaceholder(kAvatarRadius, kPlaceholderSize);
  FaceBoxAvatarOptions options{.size = kAvatarSize, .minDecodeWidth = kAvatarDecodeWidth, .borderRadius = kAvatarRadius};
  return std::make_unique<FaceBoxAvatarWidget>(*person.representativeFace, options);
}

}  // namespace

FcPersonSelectorTile::FcPersonSelectorTile(const ClusterModel& person, int width, QWidget* parent)
    : QFrame(parent), _personId(person.id) {
  setFixedSize(width, static_cast<int>(width / kTileAspect));
  setObjectName(QStringLiteral("personSelectorTile"));
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  auto* area = new QWidget(this);
  auto* stack = new QGridLayout(area);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(personAvatar(person).release(), 0, 0, Qt::AlignCenter);
  _badge = new QLabel(area);
  _badge->setFixedSize(22, 22);
  _badge->setAlignment(Qt::AlignCenter);
  stack->addWidget(_badge, 0, 0, Qt::AlignTop | Qt::AlignRight);
  _count = new QLabel(QString::number(person.imageCount), area);
  _count->setStyleSheet(QStringLiteral("background: rgba(0,0,0,170); color: white; font-size: 11px; "
                                       "border-radius: 9px; padding: 1px 7px; margin: 4px;"));
  stack->addWidget(_count, 0, 0, Qt::AlignBottom | Qt::AlignRight);
  column->addWidget(area);
  const QString name = person.name ? *person.name : QStringLiteral("人物%1").arg(person.id);
  _name = new QLabel(this);
  _name->setAlignment(Qt::AlignCenter);
  _name->setStyleSheet(fc_dialog_widgets::textStyle(app_style::kText, 12));
  _name->setToolTip(name);
  _name->setText(QFontMetrics(_name->font()).elidedText(name, Qt::ElideRight, width - 12));
  column->addWidget(_name);
  _restyle();
}

void FcPersonSelectorTile::setChosen(bool chosen) {
  _chosen = chosen;
  _restyle();
}

void FcPersonSelectorTile::_restyle() {
  _badge->setText(_chosen ? QStringLiteral("✓") : QString());
  _badge->setStyleSheet(_chosen ? QStringLiteral("background: %1; color: white; border-radius: 11px;").arg(accentName())
                                : QStringLiteral("background: rgba(0,0,0,110); border: 1px solid rgba(255,255,255,120); "
                                                 "border-radius: 11px;"));
  const QString border = _chosen    ? accentName()
                         : _hovered ? QStringLiteral("rgba(255,255,255,60)")
                                    : QStringLiteral("transparent");
  setStyleSheet(QStringLiteral("#personSelectorTile { border: 2px solid %1; border-radius: 8px; }").arg(border));
}

void FcPersonSelectorTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT clicked();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void FcPersonSelectorTile::enterEvent(QEnterEvent* event) {
  _hovered = true;
  _restyle();
  QFrame::enterEvent(event);
}

void FcPersonSelectorTile::leaveEvent(QEvent* event) {
  _hovered = false;
  _restyle();
  QFrame::leaveEvent(event);
}

PersonSelectorDialog::PersonSelectorDialog(std::int64_t projectId, std::vector<std::int64_t> initialSelectedIds,
                                           FcDialogServices services, QWidget* parent)
    : QWidget(parent),
      _projectId(projectId),
      _initialSelectedIds(std::move(initialSelectedIds)),
      _services(resolvedFcDialogServices(std::move(services))),
      _tasks(std::make_unique<FcBackgroundTasks>()) {
  for (const std::int64_t id : _initialSelectedIds) _selectedIds.insert(id);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(0);
  column->addWidget(_buildHeader());

  _body = new QStackedWidget(this);
  _body->setMinimumHeight(300);
  auto* ringPage = new QWidget(_body);
  auto* ringLayout = new QVBoxLayout(ringPage);
  auto* ring = new ProgressRing(ringPage);
  ring->setFixedSize(90, 90);
  ringLayout->addWidget(ring, 0, Qt::AlignCenter);
  _body->addWidget(ringPage);
  _empty = fc_dialog_widgets::secondaryLabel(QStringLiteral("暂无人物"), _body, 14);
  _empty->setAlignment(Qt::AlignCenter);
  _body->addWidget(_empty);
  auto* scroll = new QScrollArea(_body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  fc_dialog_widgets::makeTransparent(*scroll);
  _gridPage = scroll;
  _body->addWidget(scroll);
  column->addWidget(_body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  _cancel = fc_dialog_widgets::sizedButton(QStringLiteral("取消"), app_style_names::kPlainButton, this);
  _confirm = fc_dialog_widgets::sizedButton(QStringLiteral("确定"), app_style_names::kFilledButton, this);
  buttons->addWidget(_cancel);
  buttons->addWidget(_confirm);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, &PersonSelectorDialog::_handleConfirm);
  _redraw();
  _tasks->start(loadPersons());
}

PersonSelectorDialog::~PersonSelectorDialog() = default;

QWidget* PersonSelectorDialog::_buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("personSelectorHeader"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(QStringLiteral("#personSelectorHeader { background: %1; border-top-left-radius: 8px; "
                                       "border-top-right-radius: 8px; }")
                            .arg(QColor::fromRgba(app_style::kHeaderBackground).name()));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 4, 4, 4);
  row->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("选择人物"), header);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"));
  row->addWidget(title);
  _count = fc_dialog_widgets::secondaryLabel(QString(), header, 12);
  row->addWidget(_count);
  row->addStretch(1);
  _selectAll = new QPushButton(header);
  _selectAll->setCursor(Qt::PointingHandCursor);
  _selectAll->setFlat(true);
  connect(_selectAll, &QPushButton::clicked, this, &PersonSelectorDialog::toggleSelectAll);
  row->addWidget(_selectAll);
  row->addWidget(MyTitleBar::forDialog({}, header));
  return header;
}

QCoro::Task<> PersonSelectorDialog::loadPersons() {
  QPointer<PersonSelectorDialog> self(this);
  _isLoading = true;
  _redraw();
  const FcDialogServices services = _services;
  const std::int64_t projectId = _projectId;
  std::vector<ClusterModel> persons;
  try {
    auto* view = services.registry ? services.registry->find<FcClusteredController>(controllerTag(projectId)) : nullptr;
    if (view != nullptr) {
      persons = view->clusters();
    } else {
      ClusterRepository repository(*services.database, services.clock);
      auto reading = repository.getProjectClusters(projectId);
      std::vector<ClusterModel> all = co_await reading;
      std::erase_if(all, [](const ClusterModel& cluster) { return cluster.isIsolated; });
      std::stable_sort(all.begin(), all.end(),
                       [](const ClusterModel& a, const ClusterModel& b) { return a.imageCount > b.imageCount; });
      persons = std::move(all);
    }
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("❌ 加载人物列表失败: %1").arg(QString::fromUtf8(error.what()));
  }
  if (!self) co_return;
  self->_persons = std::move(persons);
  if (self->_initialSelectedIds.empty()) {
    for (const ClusterModel& person : self->_persons) self->_selectedIds.insert(person.id);
  }
  self->_isLoading = false;
  self->_rebuildGrid();
  self->_redraw();
}

void PersonSelectorDialog::toggleSelection(std::int64_t personId) {
  if (!_selectedIds.remove(personId)) _selectedIds.insert(personId);
  _redraw();
}

bool PersonSelectorDialog::isAllSelected() const { return !_persons.empty() && _selectedIds.size() == _persons.size(); }

void PersonSelectorDialog::toggleSelectAll() {
  const bool clear = isAllSelected();
  _selectedIds.clear();
  if (!clear) {
    for (const ClusterModel& person : _persons) _selectedIds.insert(person.id);
  }
  _redraw();
}

bool PersonSelectorDialog::showsEmptyText() const { return _body->currentWidget() == _empty; }

void PersonSelectorDialog::_handleConfirm() {
  if (_selectedIds.empty()) {
    InfoBarOptions options;
    options.severity = InfoBarSeverity::Warning;
    options.title = QStringLiteral("至少需要选择一个人物");
    _services.view->showInfoBar(options);
    return;
  }
  QVariantList ids;
  for (const std::int64_t id : _selectedIds.values()) ids.append(QVariant::fromValue<qint64>(id));
  DialogRoute::finishOf(this, QVariant(ids));
}

void PersonSelectorDialog::_rebuildGrid() {
  _tiles.clear();
  auto* host = new QWidget;
  auto* grid = new QGridLayout(host);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(kSpacing);
  grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const int width = (kMaxWidth - 40 - (kColumns - 1) * kSpacing) / kColumns;
  for (std::size_t index = 0; index < _persons.size(); ++index) {
    auto* tile = new FcPersonSelectorTile(_persons[index], width, host);
    const std::int64_t id = _persons[index].id;
    connect(tile, &FcPersonSelectorTile::clicked, this, [this, id] { toggleSelection(id); });
    grid->addWidget(tile, static_cast<int>(index) / kColumns, static_cast<int>(index) % kColumns);
    _tiles.push_back(tile);
  }
  static_cast<QScrollArea*>(_gridPage)->setWidget(host);
}

void PersonSelectorDialog::_redraw() {
  _count->setText(QStringLiteral("已选 %1 / %2").arg(_selectedIds.size()).arg(_persons.size()));
  const bool all = isAllSelected();
  _selectAll->setText(all ? QStringLiteral("☑ 全选") : QStringLiteral("☐ 全选"));
  _selectAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-size: 13px; }")
                                .arg(all ? accentName() : QStringLiteral("white")));
  for (FcPersonSelectorTile* tile : _tiles) tile->setChosen(_selectedIds.contains(tile->personId()));
  if (_isLoading) {
    _body->setCurrentIndex(0);
  } else if (_persons.empty()) {
    _body->setCurrentWidget(_empty);
  } else {
    _body->setCurrentWidget(_gridPage);
  }
}

QCoro::Task<std::optional<std::vector<std::int64_t>>> PersonSelectorDialog::show(
    QWidget* context, std::int64_t projectId, std::vector<std::int64_t> initialSelectedIds, FcDialogServices services) {
  CommonDialogOptions options;
  options.width = kMaxWidth;
  options.height = kMaxHeight;
  options.expand = true;
  options.showHeader = false;
  auto selector = std::make_unique<PersonSelectorDialog>(projectId, std::move(initialSelectedIds), std::move(services));
  auto shown = showMyDialog(context, std::make_unique<CommonDialog>(options, std::move(selector)));
  const DialogResult result = co_await shown;
  if (!result) co_return std::nullopt;
  std::vector<std::int64_t> ids;
  for (const QVariant& id : result->toList()) ids.push_back(id.toLongLong());
  co_return ids;
}
