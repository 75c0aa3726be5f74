/*
 * Shows the sync choices as collapsible groups of check rows and hands the chosen flags to the
 * caller's callback. One PrSyncSettings record holds the whole choice: each leaf points at one of
 * its flags, a click changes the record, and _redraw then derives every box, arrow and button
 * state from it. The check boxes are therefore pure display and are never read back. The
 * constructor fills the group table first, builds the widgets from it and ends with the first
 * redraw, which needs all of them to exist.
 */
#include "portrait_retouch/page/sync/pr_sync_settings_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kScrollLimit = 420;
constexpr int kScrollMinimum = 120;  // the dialog's own height limit squeezes the list down to this

// A row that reports a press anywhere on it; its check box shows the state and takes no clicks itself.
class PrClickableRow final : public QWidget {
 public:
  PrClickableRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The action fires on release, and only with the pointer still inside the row, so dragging off
    // before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onClick();
  }

 private:
  std::function<void()> _onClick;
};

// Mouse events pass through the box to the row underneath, and it takes no keyboard focus. A box
// that handled clicks would flip its own mark without changing the settings.
QCheckBox* displayBox(const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

PrSyncSettingsDialog::PrSyncSettingsDialog(int selectedCount, std::function<void(const PrSyncSettings&)> onSync,
                                           QWidget* parent)
    : ContentDialog(parent) {
  using S = PrSyncSettings;
  // The table must be complete before any group is built: click handlers keep references to its
  // elements, so adding or removing groups later would leave those references dangling. The leaves
  // of a group must also match the flags its setAll function writes, or toggling the group would
  // miss a row or change a flag that has none.
  _groups = {
      {Group::Color, QStringLiteral("色彩调节"),
       {{QStringLiteral("白平衡"), &S::whiteBalance}, {QStringLiteral("影调"), &S::tone}, {QStringLiteral("曲线"), &S::curve},
        {QStringLiteral("HSL"), &S::hsl}, {QStringLiteral("色彩编辑器"), &S::colorEditor},
        {QStringLiteral("颜色分级"), &S::colorGrading}, {QStringLiteral("细节"), &S::colorDetail},
        {QStringLiteral("颗粒"), &S::grain}, {QStringLiteral("镜头调整"), &S::lens}, {QStringLiteral("校准"), &S::calibration}}},
      {Group::Portrait, QStringLiteral("人像美化"),
       {{QStringLiteral("皮肤调整"), &S::skin}, {QStringLiteral("面部调整"), &S::face}, {QStringLiteral("头发调整"), &S::hair},
        {QStringLiteral("细节调整"), &S::retouchDetail}, {QStringLiteral("全身美型"), &S::body}}},
      {Group::Crop, QStringLiteral("裁剪工具"), {{QStringLiteral("裁剪"), &S::crop}, {QStringLiteral("旋转翻转"), &S::rotateFlip}}},
  };
  setTitle(QStringLiteral("同步设置"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QLabel(body.get());
  line->setTextFormat(Qt::RichText);
  // The first arg() fills both %1 markers with the text colour and the second fills %2 with the
  // count, so 3 selected photos put a highlighted 3 in the middle of the sentence.
  line->setText(QStringLiteral("<span style='color:%1; font-size:12px'>将当前参数同步到选中的 </span>"
                               "<span style='color:#00E64B; font-weight:600'>%2</span>"
                               "<span style='color:%1; font-size:12px'> 张照片</span>")
                    .arg(QColor::fromRgba(app_style::kSecondaryText).name())
                    .arg(selectedCount));
  column->addWidget(line);
  column->addSpacing(20);
  auto* scroll = new QScrollArea(body.get());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll = scroll;
  auto* groups = new QWidget(scroll);
  _groupsView = groups;
  auto* groupColumn = new QVBoxLayout(groups);
  groupColumn->setContentsMargins(0, 0, 0, 0);
  groupColumn->setSpacing(10);
  for (GroupView& group : _groups) groupColumn->addWidget(_buildGroup(group, groups));
  // The stretch takes up spare height, so closed groups stay at the top instead of spreading out.
  groupColumn->addStretch(1);
  scroll->setWidget(groups);
  column->addWidget(scroll, 1);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _sync = addStyledAction(QStringLiteral("立即同步"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  // The callback receives the settings as they stand at the click. This handler does not close the
  // dialog; only the cancel handler above asks the route to finish. An empty callback makes the
  // click do nothing.
  connect(_sync, &QPushButton::clicked, this, [this, onSync = std::move(onSync)] {
    if (_settings.hasAny() && onSync) onSync(_settings);
  });
  setBounds(kMaxWidth, kMaxHeight);
  // Brings the widgets in line with the default settings: colour and portrait start checked, crop
  // unchecked, and all three groups closed.
  _redraw();
}

// Builds one group's header and leaf rows and stores the widget pointers in the group, where
// _redraw and the lookup methods find them. The group must be an element of _groups, not a
// temporary, because the handlers capture it by reference.
QWidget* PrSyncSettingsDialog::_buildGroup(GroupView& group, QWidget* parent) {
  auto* wrapper = new QWidget(parent);
  auto* column = new QVBoxLayout(wrapper);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  group.chevron = new QToolButton(wrapper);
  group.chevron->setAutoRaise(true);
  group.chevron->setCursor(Qt::PointingHandCursor);
  // Opening or closing changes no setting, but it still needs a redraw because the list's height
  // changes.
  connect(group.chevron, &QToolButton::clicked, this, [this, &group] {
    group.open = !group.open;
    _redraw();
  });
  header->addWidget(group.chevron);
  auto* titleRow = new PrClickableRow([this, &group] { _toggleGroup(group); }, wrapper);
  auto* titleLayout = new QHBoxLayout(titleRow);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  group.box = displayBox(group.title, titleRow);
  group.box->setTristate(true);
  titleLayout->addWidget(group.box);
  titleLayout->addStretch(1);
  header->addWidget(titleRow, 1);
  column->addLayout(header);
  group.leafColumn = new QWidget(wrapper);
  auto* leaves = new QVBoxLayout(group.leafColumn);
  leaves->setContentsMargins(42, 0, 0, 0);
  leaves->setSpacing(8);
  for (Leaf& leaf : group.leaves) {
    leaf.row = new PrClickableRow(
        [this, flag = leaf.flag] {
          _settings.*flag = !(_settings.*flag);
          _redraw();
        },
        group.leafColumn);
    auto* rowLayout = new QHBoxLayout(leaf.row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    leaf.box = displayBox(leaf.label, leaf.row);
    rowLayout->addWidget(leaf.box);
    rowLayout->addStretch(1);
    leaves->addWidget(leaf.row);
  }
  column->addWidget(group.leafColumn);
  return wrapper;
}

// A mixed group turns fully on first: with 3 of 5 portrait leaves on, one click sets all five and
// the next clears them.
void PrSyncSettingsDialog::_toggleGroup(GroupView& group) {
  const bool allOn = std::ranges::all_of(group.leaves, [this](const Leaf& leaf) { return _settings.*leaf.flag; });
  const bool on = !allOn;
  switch (group.group) {
    case Group::Color: _settings.setAllColor(on); break;
    case Group::Portrait: _settings.setAllPortrait(on); break;
    case Group::Crop: _settings.setAllCrop(on); break;
  }
  _redraw();
}

// Must run after every change to _settings or to a group's open flag, since nothing else updates
// the widgets.
void PrSyncSettingsDialog::_redraw() {
  for (GroupView& group : _groups) {
    const auto on = std::ranges::count_if(group.leaves, [this](const Leaf& leaf) { return _settings.*leaf.flag; });
    // For the ten colour leaves, 0 on gives unchecked, 10 checked and 1 to 9 partially checked.
    const Qt::CheckState state = on == 0                                           ? Qt::Unchecked
                                 : on == static_cast<long>(group.leaves.size()) ? Qt::Checked
                                                                                  : Qt::PartiallyChecked;
    group.box->setCheckState(state);
    group.chevron->setArrowType(group.open ? Qt::DownArrow : Qt::RightArrow);
    group.leafColumn->setVisible(group.open);
    for (Leaf& leaf : group.leaves) leaf.box->setChecked(_settings.*leaf.flag);
  }
  _sync->setEnabled(_settings.hasAny());
  // The list takes the height it needs, scrolling only beyond the limit.
  _groupsView->adjustSize();
  const int needed = _groupsView->sizeHint().height();
  // A list needing 80 pixels is fixed at 80, one needing 300 may range from 120 to 300, and one
  // needing 600 stops at 420 and scrolls. Taking the smaller value for the minimum keeps it from
  // exceeding the maximum.
  _scroll->setMinimumHeight(std::min(needed, kScrollMinimum));
  _scroll->setMaximumHeight(std::min(needed, kScrollLimit));
}

QCheckBox* PrSyncSettingsDialog::groupBox(Group group) const {
  for (const GroupView& view : _groups)
    if (view.group == group) return view.box;
  return nullptr;
}

QToolButton* PrSyncSettingsDialog::chevron(Group group) const {
  for (const GroupView& view : _groups)
    if (view.group == group) return view.chevron;
  return nullptr;
}

// Compares whole labels over the leaves of all groups and ignores group titles, so "细节" does not
// find "细节调整". The row is returned even while its group is closed and the row is hidden.
QWidget* PrSyncSettingsDialog::leafRow(const QString& label) const {
  for (const GroupView& view : _groups)
    for (const Leaf& leaf : view.leaves)
      if (leaf.label == label) return leaf.row;
  return nullptr;
}

QCheckBox* PrSyncSettingsDialog::leafBox(const QString& label) const {
  for (const GroupView& view : _groups)
    for (const Leaf& leaf : view.leaves)
      if (leaf.label == label) return leaf.box;
  return nullptr;
}
