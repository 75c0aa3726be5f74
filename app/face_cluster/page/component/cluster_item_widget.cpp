/*
 * Paints one tile of a cluster list and turns clicks, menu choices and photo drops on it into
 * controller operations. Selection is not kept in the tile: look() asks the controller through the
 * shared scope at paint time, while pointer and drag hover are the tile's own flags. Operations
 * are coroutines handed to the scope's run, so code that resumes or fires later guards itself with
 * a QPointer or a copy of the scope and checks the controller again. The isolated flag, fixed at
 * construction, picks the cover style, the click's index field and the menu. setCluster reuses a
 * tile for a new record.
 */
#include "face_cluster/page/component/cluster_item_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include "page/component/common/view_util_dialogs.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "face_cluster/page/component/fc_tint.h"

namespace {

// Chosen by kind of tile, not by cover size: the same width goes with a 60 and with a 100 pixel
// cover.
constexpr int kPersonMinDecodeWidth = 200;
constexpr int kIsolatedMinDecodeWidth = 128;
// Equals the 6px bottom right radius in the badge's style sheet, so the badge follows the cover's
// corner; change both together.
constexpr double kPersonCoverRadius = 6;

// Either key counts, because on macOS Qt reports Command as ControlModifier and the Control key as
// MetaModifier.
bool isMultiSelect(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

FlyoutOptions menuOptions() {
  FlyoutOptions options;
  // Alpha 26 of 255 dims what lies behind the menu by about a tenth.
  options.barrierColor = QColor(0, 0, 0, 26);
  return options;
}

// Finds actions by their exact label, so the text must equal the one the menu was built with. A
// label that the menu lacks changes nothing, which lets one caller serve both menus.
void setActionEnabled(QMenu* menu, const QString& text, bool enabled) {
  if (menu == nullptr) return;
  for (QAction* action : menu->actions())
    if (action->text() == text) action->setEnabled(enabled);
}

}  // namespace

// A count below 2 gets the wording without a number, and that includes 0; a count of 3 puts "3"
// into the text.
QString fcDeleteIsolatedText(int count) {
  if (count < 2) return QStringLiteral("确定要删除该疑似分类吗？删除后无法撤销。");
  return QStringLiteral("确定要删除选中的 %1 个疑似分类吗？删除后无法撤销。").arg(count);
}

QString fcConvertIsolatedText(int count) {
  if (count < 2) return QStringLiteral("确定要将该疑似分类转为确定分类吗？");
  return QStringLiteral("确定要将选中的 %1 个疑似分类转为确定分类吗？").arg(count);
}

ClusterItemWidget::ClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster,
                                     int position, QWidget* parent)
    : ClusterItemWidget(std::move(scope), std::move(cluster), position, false, parent) {}

// Both kinds of tile end up here. _rebuildCover comes last because it needs _coverBox and reads
// the isolated flag and the scope, all set by then. The scope's events pointer is dereferenced, so
// it must be set before a tile is built.
ClusterItemWidget::ClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster,
                                     int position, bool isolated, QWidget* parent)
    : QWidget(parent), _scope(std::move(scope)), _cluster(std::move(cluster)), _position(position), _isolated(isolated) {
  setAcceptDrops(true);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(10);
  _coverBox = new QWidget(this);
  layout->addWidget(_coverBox, 0, Qt::AlignHCenter);
  const QPointer<FcClusteredController> controller = _scope->controller;
  // Captures the controller through a QPointer and not the tile, so a rename submitted just before
  // the tile goes away does not touch it. With the controller gone, the rename ends without doing
  // anything.
  auto rename = [controller](std::int64_t id, std::optional<QString> name) -> QCoro::Task<> {
    if (!controller) co_return;
    auto renaming = controller->renameCluster(id, std::move(name));
    co_await renaming;
  };
  _name = new EditableClusterNameWidget(_cluster.id, _cluster.name, rename, kNameFontSize, *_scope->events,
                                        _scope->uncaught, this);
  layout->addWidget(_name);
  layout->addStretch(1);
  _rebuildCover();
}

void ClusterItemWidget::setCluster(ClusterModel cluster, int position) {
  _position = position;
  // Compared before _cluster is overwritten, since afterwards old and new would be the same. The
  // width check catches a list that was expanded or collapsed while the record stayed equal: a box
  // of 60 against a coverSize() of 100 forces a rebuild.
  const bool coverChanged = cluster.representativeFace != _cluster.representativeFace ||
                            cluster.imageCount != _cluster.imageCount || _coverBox->width() != coverSize();
  _cluster = std::move(cluster);
  _name->setCluster(_cluster.id, _cluster.name);
  if (coverChanged) _rebuildCover();
  // Repaints even when the cover stays, because another id or a changed selection can alter the
  // look.
  update();
}

bool ClusterItemWidget::isSelected() const { return _scope->controller && _scope->controller->isClusterSelected(_cluster.id); }

bool ClusterItemWidget::isShown() const {
  // With no last selected cluster the left side is an empty optional, which differs from one
  // holding an id, so the result is false.
  return _scope->controller && _scope->controller->lastSelectedClusterId() == std::optional<std::int64_t>(_cluster.id);
}

// Falls back to the collapsed size when the controller is gone.
int ClusterItemWidget::coverSize() const {
  return _scope->controller && _scope->controller->isClusterListExpanded() ? kExpandedCover : kCollapsedCover;
}

// Brings the children of _coverBox in line with the record and can be called repeatedly.
// Afterwards either the avatar or the placeholder exists, not both, and the badge exists only for
// a person with a cover.
void ClusterItemWidget::_rebuildCover() {
  const int size = coverSize();
  _coverBox->setFixedSize(size, size);
  // A face record without an image counts as no cover.
  const bool hasCover = _cluster.representativeFace && _cluster.representativeFace->image;
  if (hasCover) {
    FaceBoxAvatarOptions options;
    options.size = size;
    options.minDecodeWidth = _isolated ? kIsolatedMinDecodeWidth : kPersonMinDecodeWidth;
    // An isolated tile passes no radius, which stands for the round avatar.
    options.borderRadius = _isolated ? std::nullopt : std::optional<double>(kPersonCoverRadius);
    if (_avatar == nullptr) {
      _avatar = new FaceBoxAvatarWidget(*_cluster.representativeFace, options, _scope->readDimensions, _coverBox);
    } else {
      _avatar->setFace(*_cluster.representativeFace, options);
    }
    _avatar->setGeometry(0, 0, size, size);
    // A child added to a parent that is already visible stays hidden until it is shown.
    _avatar->show();
    // The member becomes null before the delete, so the accessor does not return a dead widget;
    // deleting null is harmless when there was no placeholder.
    delete std::exchange(_placeholder, nullptr);
  } else {
    delete std::exchange(_avatar, nullptr);
    delete std::exchange(_placeholder, nullptr);
    // The placeholder is built for one size, so it is made anew each time, unlike the avatar.
    // release() gives up ownership, and setParent on the next line hands it to _coverBox.
    _placeholder = faceBoxPlaceholder(std::nullopt, size).release();
    _placeholder->setParent(_coverBox);
    _placeholder->setGeometry(0, 0, size, size);
    _placeholder->show();
  }
  // A person's photo count sits over the cover's bottom right corner; no count without a cover.
  if (hasCover && !_isolated) {
    if (_badge == nullptr) {
      _badge = new QLabel(_coverBox);
      _badge->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,0.7); padding: 1px 4px; "
                                           "border-top-left-radius: 4px; border-bottom-right-radius: 6px;"));
      QFont font = _badge->font();
      font.setPixelSize(9);
      _badge->setFont(font);
    }
    _badge->setText(QString::number(_cluster.imageCount));
    // The size must follow the new text before the move, which is computed from it: a 20 by 13
    // badge on a 60 pixel cover lands at (40, 47).
    _badge->adjustSize();
    _badge->move(size - _badge->width(), size - _badge->height());
    _badge->raise();
    _badge->show();
  } else {
    delete std::exchange(_badge, nullptr);
  }
}

// The first match wins, so a shown tile under the pointer still looks shown, and a drag that was
// accepted hides the selection look until it leaves or drops.
ClusterItemWidget::Look ClusterItemWidget::look() const {
  if (_dropHovered) return Look::dropTarget;
  if (isSelected()) return isShown() ? Look::shown : Look::selected;
  return _hovered ? Look::hovered : Look::plain;
}

void ClusterItemWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = Qt::transparent;
  // The default border, kept by the hovered and plain looks; hovering changes only the fill.
  QPen border(fcWhiteAt(0.10), 2);
  switch (look()) {
    case Look::dropTarget:
      fill = fcAccentAt(0.30);
      border = QPen(fcAccentAt(1), 2);
      break;
    case Look::shown:
      fill = fcAccentAt(0.20);
      border = QPen(fcAccentAt(1), 2);
      break;
    case Look::selected:
      fill = fcAccentAt(0.20);
      border = QPen(fcAccentAt(0.60), 1.5);
      break;
    case Look::hovered:
      fill = fcWhiteAt(0.05);
      break;
    case Look::plain:
      break;
  }
  // A 2 pixel pen is centred on the path, so one pixel falls outside it. The inset of 1 keeps the
  // whole stroke within the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath shape;
  shape.addRoundedRect(box, 8, 8);
  painter.fillPath(shape, fill);
  painter.setPen(border);
  painter.drawPath(shape);
}

void ClusterItemWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _hovered = true;
  update();
}

void ClusterItemWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  update();
}

// Accepting keeps the press from reaching the parent and makes the tile the receiver of the
// matching release, where the click is handled.
void ClusterItemWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Fills only the index that belongs to this tile's list, since _position counts within clusters()
// for a person and within isolatedClusters() for an isolated tile.
FcClusterClick ClusterItemWidget::_click(Qt::KeyboardModifiers modifiers) const {
  FcClusterClick click;
  click.isShiftPressed = (modifiers & Qt::ShiftModifier) != 0;
  if (_isolated) {
    click.isolatedIndex = _position;
  } else {
    click.clusterIndex = _position;
  }
  return click;
}

void ClusterItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Dragging off the tile before letting go cancels the click. The controller check also covers
  // _secondaryClick, which uses the controller before its first suspension.
  if (!rect().contains(event->position().toPoint()) || !_scope->controller) return;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (event->button() == Qt::LeftButton) {
    _scope->run(_scope->controller->toggleClusterSelection(_cluster, isMultiSelect(modifiers), _click(modifiers)));
  } else if (event->button() == Qt::RightButton) {
    _scope->run(_secondaryClick(modifiers, event->globalPosition().toPoint()));
  }
}

// Selects the tile first when needed, then opens the menu. A tile that is already selected skips
// the toggle, so a selection of several clusters survives and the menu acts on all of it.
QCoro::Task<> ClusterItemWidget::_secondaryClick(Qt::KeyboardModifiers modifiers, QPoint globalPos) {
  const QPointer<ClusterItemWidget> self(this);
  if (!isSelected()) {
    auto selecting = _scope->controller->toggleClusterSelection(_cluster, isMultiSelect(modifiers), _click(modifiers));
    co_await selecting;
  }
  // The tile may have been deleted while the selection was running, so self is tested before any
  // member is used.
  if (self) self->_showContextMenu(globalPos);
}

void ClusterItemWidget::_showContextMenu(QPoint globalPos) {
  // Checked again because this can run after a suspension, when the tile may be hidden or the
  // controller gone.
  if (!isVisible() || !_scope->controller) return;
  const bool isolatedMenu = _isolated;
  QMenu* menu = _flyout.showMenu(this, globalPos, isolatedMenu ? _isolatedMenu() : _personMenu(), menuOptions());
  // Merging needs two; the enabling is fixed while the menu is open.
  const FcClusteredController& controller = *_scope->controller;
  int count = static_cast<int>(controller.selectedClusterIds().size());
  // Counts only selected clusters from the isolated list, as the dialogs of that menu do.
  if (isolatedMenu) {
    count = 0;
    for (const ClusterModel& cluster : controller.isolatedClusters()) count += controller.isClusterSelected(cluster.id) ? 1 : 0;
  }
  setActionEnabled(menu, QStringLiteral("合并"), count > 1);
  setActionEnabled(menu, QStringLiteral("合并后转为确定分类"), count > 1);
}

// Asks first and calls the operation only from the confirm callback. The callback owns a copy of
// the scope and no pointer to the tile, so confirming still works after a rebuilt list has dropped
// the tile; a vanished controller makes it do nothing.
void ClusterItemWidget::_confirm(const QString& title, const QString& content,
                                 QCoro::Task<> (FcClusteredController::*operation)()) {
  const std::shared_ptr<const FcClusteredViewScope> scope = _scope;
  auto onConfirm = [scope, operation] {
    if (scope->controller) scope->run((scope->controller.data()->*operation)());
  };
  ConfirmDialogOptions options;
  options.content = content;
  scope->run(ViewUtilDialogs::showConfirmDialog(this, std::move(onConfirm), title, std::move(options)));
}

// The handlers run when an item is chosen, later than this call, so each checks the tile and the
// controller again and reads the selection count at that moment.
std::vector<MenuEntry> ClusterItemWidget::_personMenu() {
  const QPointer<ClusterItemWidget> self(this);
  auto merge = [self] {
    if (!self || !self->_scope->controller) return;
    const auto count = self->_scope->controller->selectedClusterIds().size();
    self->_confirm(QStringLiteral("确认合并"), QStringLiteral("确定要合并选中的 %1 个人物吗？合并后无法撤销。").arg(count),
                   &FcClusteredController::mergeClusters);
  };
  auto remove = [self] {
    if (!self || !self->_scope->controller) return;
    const auto count = self->_scope->controller->selectedClusterIds().size();
    // With nothing left selected, no dialog opens.
    if (count == 0) return;
    self->_confirm(QStringLiteral("确认删除"), QStringLiteral("确定要删除选中的 %1 个人物吗？删除后无法撤销。").arg(count),
                   &FcClusteredController::deleteClusters);
  };
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{QStringLiteral("合并"), style()->standardIcon(QStyle::SP_ArrowDown), {}, false, merge});
  entries.push_back(MenuItem{QStringLiteral("删除"), style()->standardIcon(QStyle::SP_TrashIcon), {}, false, remove});
  return entries;
}

std::vector<MenuEntry> ClusterItemWidget::_isolatedMenu() {
  const QPointer<ClusterItemWidget> self(this);
  // The number of selected suspected clusters when the item is chosen.
  auto count = [self] {
    int selected = 0;
    for (const ClusterModel& cluster : self->_scope->controller->isolatedClusters())
      selected += self->_scope->controller->isClusterSelected(cluster.id) ? 1 : 0;
    return selected;
  };
  using TextOf = QString (*)(int);
  // Builds one entry from label, icon, dialog title, text function and operation. The text is a
  // plain function pointer, so the free functions and the lambdas without captures below both fit,
  // and it is called with the count at the time of the choice.
  auto item = [self, count](const QString& text, QStyle::StandardPixmap icon, const QString& title, TextOf content,
                            QCoro::Task<> (FcClusteredController::*operation)()) {
    auto onPressed = [self, count, title, content, operation] {
      if (!self || !self->_scope->controller) return;
      self->_confirm(title, content(count()), operation);
    };
    return MenuItem{text, self->style()->standardIcon(icon), {}, false, onPressed};
  };
  std::vector<MenuEntry> entries;
  entries.push_back(item(QStringLiteral("合并"), QStyle::SP_ArrowDown, QStringLiteral("确认合并"),
                         [](int n) { return QStringLiteral("确定要合并选中的 %1 个疑似分类吗？合并后无法撤销。").arg(n); },
                         &FcClusteredController::mergeIsolatedClusters));
  entries.push_back(item(QStringLiteral("删除"), QStyle::SP_TrashIcon, QStringLiteral("确认删除"), &fcDeleteIsolatedText,
                         &FcClusteredController::deleteIsolatedClusters));
  entries.push_back(item(QStringLiteral("转为确定分类"), QStyle::SP_DialogApplyButton, QStringLiteral("确认转为确定分类"),
                         &fcConvertIsolatedText, &FcClusteredController::convertIsolatedToConfirmed));
  entries.push_back(item(QStringLiteral("合并后转为确定分类"), QStyle::SP_ArrowDown, QStringLiteral("确认合并并转为确定分类"),
                         [](int n) { return QStringLiteral("确定要合并选中的 %1 个疑似分类并转为确定分类吗？").arg(n); },
                         &FcClusteredController::mergeAndConvertIsolatedToConfirmed));
  return entries;
}

// The cluster whose photos are on show refuses, so photos are not dropped onto the cluster already
// open.
bool ClusterItemWidget::acceptsPhotos(const std::vector<std::int64_t>& imageIds) const {
  return !imageIds.empty() && _scope->controller && !isShown();
}

void ClusterItemWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsPhotos(fcPhotoIdsFromMime(event->mimeData()))) {
    // Ignoring the enter event keeps the later drag events from this tile, so _dropHovered is set
    // only for a drag that was accepted.
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  _dropHovered = true;
  update();
}

void ClusterItemWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  _dropHovered = false;
  update();
}

void ClusterItemWidget::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight is cleared here, before the drop can be
  // refused.
  _dropHovered = false;
  update();
  std::vector<std::int64_t> ids = fcPhotoIdsFromMime(event->mimeData());
  // Tested again, since the shown cluster or the controller may have changed after the drag
  // entered.
  if (!acceptsPhotos(ids)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  _scope->run(_dropPhotos(std::move(ids)));
}

// The move calls take only a target, so the dropped ids must become the image selection first. The
// source is the unclassified photos if those are shown, otherwise the last selected cluster; with
// neither, nothing moves but the selection stays replaced.
QCoro::Task<> ClusterItemWidget::_dropPhotos(std::vector<std::int64_t> imageIds) {
  const QPointer<FcClusteredController> controller = _scope->controller;
  // Copied up front, because setCluster can give the tile another record.
  const std::int64_t targetId = _cluster.id;
  controller->replaceImageSelection(imageIds);
  if (controller->showUnclassified()) {
    auto moving = controller->moveUnclassifiedToCluster(targetId);
    co_await moving;
  } else if (controller->lastSelectedClusterId()) {
    auto moving = controller->moveImagesToCluster(targetId);
    co_await moving;
  }
}

// Differs from the base only in passing true for the isolated flag.
IsolatedClusterItemWidget::IsolatedClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster,
                                                     int position, QWidget* parent)
    : ClusterItemWidget(std::move(scope), std::move(cluster), position, true, parent) {}
