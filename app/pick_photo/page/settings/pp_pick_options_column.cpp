#include "pick_photo/page/settings/pp_pick_options_column.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/toggle_switch.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"
#include "pick_photo/page/settings/local_tag_input.h"
#include "pick_photo/page/settings/pp_tag_list_text.h"

namespace {

constexpr int kOptionGroupGap = 30;
constexpr int kTagChipGap = 15;

QLabel* pickOptionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: 500;"));
  return label;
}

QLabel* pickOptionHint(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128); font-size: 13pt;"));
  return label;
}

// A tag chip with room above and to its right for its remove mark, which sits on the chip's corner.
class TagChipHolder final : public QWidget {
 public:
  using QWidget::QWidget;
  QToolButton* mark = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (mark) mark->move(width() - mark->width(), 0);
  }
};

}  // namespace

PpPickOptionsColumn::PpPickOptionsColumn(std::shared_ptr<PpPickOptions> options, PpPickOptionsColumnHooks hooks,
                                         QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _hooks(std::move(hooks)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(kOptionGroupGap);

  _mode = new QComboBox(this);
  _mode->addItem(QStringLiteral("勾选模式"), QVariant::fromValue(std::int64_t{0}));
  _mode->addItem(QStringLiteral("星标模式"), QVariant::fromValue(std::int64_t{1}));
  _modeRow = _optionRow(QStringLiteral("选片方式"), _mode, {}, 15);
  connect(_mode, &QComboBox::activated, this, [this](int index) {
    const std::int64_t mode = _mode->itemData(index).toLongLong();
    if (mode == _options->pickMode) return;
    _set(PpPickOptionField::PickMode, [mode](PpPickOptions& o) { o.pickMode = mode; });
  });

  _addToggle(PpPickOptionField::PassMode, &PpPickOptions::isPassMode, QStringLiteral("汰片模式"),
             QStringLiteral("* 开启后，客户可以选片方式为：从所有照片删除不需要的。"));
  _addToggle(PpPickOptionField::Remark, &PpPickOptions::statusRemark, QStringLiteral("选片备注"),
             QStringLiteral("* 开启后，客户可以在选片时填写修片建议。"));
  _addToggle(PpPickOptionField::Tagging, &PpPickOptions::statusTags, QStringLiteral("标签设置"),
             QStringLiteral("* 开启后，客户可以在选片时对照片打标签。"));

  // The tag list sits 10 below the tagging hint, inside its row.
  _tagList = new QWidget(this);
  new PpWrapLayout(kTagChipGap, _tagList);
  auto* taggingRow = static_cast<QVBoxLayout*>(row(PpPickOptionField::Tagging)->layout());
  taggingRow->addWidget(_tagList);
  _addTag = new QPushButton(QStringLiteral("+ 添加标签"), _tagList);
  _addTag->setFixedSize(100, 22);
  _addTag->setCursor(Qt::PointingHandCursor);
  _addTag->setStyleSheet(QStringLiteral("QPushButton { color: #00E64B; border: none; background: transparent; }"));
  connect(_addTag, &QPushButton::clicked, this, [this] {
    QPointer<PpPickOptionsColumn> self(this);
    LocalTagInput::open(this, [self](const QString& tag) {
      if (!self) return;
      self->_set(PpPickOptionField::Tags,
                 [&tag](PpPickOptions& o) { o.tags = ppTagsWithAdded(o.tags, tag); });
    });
  });

  _addToggle(PpPickOptionField::PinFirst, &PpPickOptions::recommendPinFirst, QStringLiteral("置顶推荐"),
             QStringLiteral("* 开启后，被推荐的照片排在列表最前。"));
  _addToggle(PpPickOptionField::RandomOrder, &PpPickOptions::randomOrder, QStringLiteral("照片随机打乱"), {});
  column->addStretch(1);
  refresh();
}

QWidget* PpPickOptionsColumn::_optionRow(const QString& label, QWidget* control, const QString& hint,
                                         int controlGap) {
  auto* row = new QWidget(this);
  auto* rowColumn = new QVBoxLayout(row);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(10);
  auto* line = new QHBoxLayout;
  line->setSpacing(controlGap);
  line->addWidget(pickOptionLabel(label, row));
  control->setParent(row);
  line->addWidget(control);
  line->addStretch(1);
  rowColumn->addLayout(line);
  if (!hint.isEmpty()) rowColumn->addWidget(pickOptionHint(hint, row));
  layout()->addWidget(row);
  return row;
}

void PpPickOptionsColumn::_addToggle(PpPickOptionField field, std::int64_t PpPickOptions::*member,
                                     const QString& label, const QString& hint) {
  auto* control = new ToggleSwitch;
  QWidget* row = _optionRow(label, control, hint, 10);
  _toggles.push_back({field, member, row, control});
  connect(control, &ToggleSwitch::clicked, this, [this, field](bool on) {
    for (const Toggle& toggle : _toggles)
      if (toggle.field == field) _toggled(toggle, on);
  });
}

void PpPickOptionsColumn::_toggled(const Toggle& toggle, bool on) {
  if (toggle.field == PpPickOptionField::PassMode && _hooks.switchPassMode) {
    // The owner asks first: until it sets the field, the toggle shows the stored value.
    refresh();
    _hooks.switchPassMode(on);
    return;
  }
  const auto member = toggle.member;
  _set(toggle.field, [member, on](PpPickOptions& o) { o.*member = on ? 1 : 0; });
}

void PpPickOptionsColumn::_set(PpPickOptionField field, const std::function<void(PpPickOptions&)>& change) {
  change(*_options);
  refresh();
  if (_hooks.changed) _hooks.changed(field);
}

ToggleSwitch* PpPickOptionsColumn::toggle(PpPickOptionField field) const {
  for (const Toggle& toggle : _toggles)
    if (toggle.field == field) return toggle.control;
  return nullptr;
}

QWidget* PpPickOptionsColumn::row(PpPickOptionField field) const {
  if (field == PpPickOptionField::PickMode) return _modeRow;
  if (field == PpPickOptionField::Tags) return _tagList;
  for (const Toggle& toggle : _toggles)
    if (toggle.field == field) return toggle.row;
  return nullptr;
}

void PpPickOptionsColumn::refresh() {
  _mode->setCurrentIndex(_mode->findData(QVariant::fromValue(_options->pickMode)));
  for (const Toggle& toggle : _toggles) toggle.control->setChecked((*_options).*toggle.member > 0);
  row(PpPickOptionField::PassMode)->setVisible(_options->pickMode == 0);
  _tagList->setVisible(_options->statusTags > 0);
  _showTags();
}

void PpPickOptionsColumn::_showTags() {
  auto* wrap = _tagList->layout();
  // A chip's own remove mark may be what asked for this: the old chips go once its click has ended.
  for (const Chip& chip : _chips) {
    QWidget* holder = chip.text->parentWidget();
    wrap->removeWidget(holder);
    holder->hide();
    holder->deleteLater();
  }
  _chips.clear();
  wrap->removeWidget(_addTag);
  for (const QString& tag : ppSettingTags(_options->tags)) _addTagChip(tag);
  wrap->addWidget(_addTag);
}

void PpPickOptionsColumn::_addTagChip(const QString& tag) {
  // The chip leaves 5 px above and to its right for its remove mark on the corner.
  auto* holder = new TagChipHolder(_tagList);
  auto* holderLayout = new QHBoxLayout(holder);
  holderLayout->setContentsMargins(0, 5, 5, 0);
  auto* text = new QLabel(tag, holder);
  text->setTextFormat(Qt::PlainText);
  text->setStyleSheet(QStringLiteral("color: white; background: #38383B; border-radius: 5px; padding: 5px 20px;"));
  holderLayout->addWidget(text);
  auto* remove = new QToolButton(holder);
  remove->setText(QStringLiteral("✕"));
  remove->setFixedSize(15, 15);
  remove->setCursor(Qt::PointingHandCursor);
  remove->setStyleSheet(QStringLiteral(
      "QToolButton { background: rgba(255, 255, 255, 153); color: black; border: none; border-radius: 7px;"
      " font-size: 7px; }"));
  holder->mark = remove;
  remove->raise();
  _tagList->layout()->addWidget(holder);
  _chips.push_back({text, remove});
  connect(remove, &QToolButton::clicked, this, [this, tag] {
    _set(PpPickOptionField::Tags, [&tag](PpPickOptions& o) { o.tags = ppTagsWithRemoved(o.tags, tag); });
  });
}
