/*
 * Edits a working copy of the settings, _s, through five sections, each a switch over its rows.
 * The constructor builds the sections, files their widgets by section index and lets _sync() give
 * them their state. A press goes through _change(), which replaces _s with a changed copy and
 * syncs the widgets again. The people count is the exception: its text stays in the field until
 * validate() and buildResult() read it.
 */
#include "smart_pick/page/dialogs/sp_settings_form.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "page/component/common/flat_triple_switch.h"
#include "page/component/common/toggle_switch.h"
#include "smart_pick/page/dialogs/sp_help_dot.h"
#include "smart_pick/page/dialogs/sp_people_count.h"
#include "utils/view_util.h"

namespace {

constexpr qreal kDimmedOpacity = 0.42;
constexpr qreal kSwitchScale = 0.86;

QFrame* hairline() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 20); border: none;"));
  return line;
}

// Dims a row and stops its pointer input while its detector is off.
void dim(QWidget* rows, bool off) {
  rows->setAttribute(Qt::WA_TransparentForMouseEvents, off);
  if (!off) {
    rows->setGraphicsEffect(nullptr);  // drawn directly while on
    return;
  }
  // setGraphicsEffect() takes ownership and deletes the effect set before, so repeated syncs with
  // the detector off leave just one.
  auto* effect = new QGraphicsOpacityEffect(rows);
  effect->setOpacity(kDimmedOpacity);
  rows->setGraphicsEffect(effect);
}

// Stacks the parts in a new widget without outer margins. addWidget() makes the holder their
// parent, and the holder itself is returned without one, for the caller to place.
QWidget* column(std::initializer_list<QWidget*> parts, int spacing) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* part : parts) layout->addWidget(part);
  return holder;
}

}  // namespace

SpSmartPickSettingsForm::SpSmartPickSettingsForm(const SpSmartPickSettings& initial, std::shared_ptr<AppClock> clock,
                                                 QWidget* parent)
    : QWidget(parent), _s(initial), _clock(std::move(clock)) {
  const QStringList sensitivities{QStringLiteral("弱"), QStringLiteral("标准"), QStringLiteral("强")};
  // Made ahead of the sections because it is passed into the blur section's rows.
  _faceClear = new QCheckBox(QStringLiteral("如果照片中至少有一张人脸清晰，就不会被标记为模糊"));
  _faceClear->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // a press beside its text misses it
  connect(_faceClear, &QCheckBox::clicked, this,
          [this](bool checked) { _change({.blurSkipIfAnyFaceClear = checked}); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  layout->addWidget(_section(
      SpSettingsSection::closedEye, QStringLiteral("闭眼检测"),
      QStringLiteral("开启后检测人物闭眼；敏感度越高越容易判为闭眼。可按下方条件对部分合影跳过该维度。"),
      column({_levelRow(SpSettingsSection::closedEye, QStringLiteral("敏感度"), sensitivities), _groupRow()}, 12)));
  layout->addWidget(hairline());
  layout->addWidget(_section(SpSettingsSection::underexposure, QStringLiteral("欠曝检测"),
                             QStringLiteral("拍摄曝光不足导致局部图像信息丢失，且无法通过后期手段还原细节的照片。"),
                             _levelRow(SpSettingsSection::underexposure, QStringLiteral("敏感度"), sensitivities)));
  layout->addWidget(hairline());
  layout->addWidget(_section(SpSettingsSection::overexposure, QStringLiteral("过曝检测"),
                             QStringLiteral("拍摄曝光过度导致局部图像信息丢失，且无法通过后期手段还原细节的照片。"),
                             _levelRow(SpSettingsSection::overexposure, QStringLiteral("敏感度"), sensitivities)));
  layout->addWidget(hairline());
  layout->addWidget(_section(
      SpSettingsSection::blur, QStringLiteral("模糊检测"),
      QStringLiteral("拍摄时因晃动、人物运动、快门过低等问题导致人脸模糊的照片。"),
      column({_levelRow(SpSettingsSection::blur, QStringLiteral("敏感度"), sensitivities), _faceClear}, 12)));
  layout->addWidget(hairline());
  layout->addWidget(_section(
      SpSettingsSection::duplicate, QStringLiteral("重复图片"), QStringLiteral("按人脸与画面特征识别重复或高度相似的图片。"),
      _levelRow(SpSettingsSection::duplicate, QStringLiteral("相似度"),
                {QStringLiteral("重复"), QStringLiteral("标准"), QStringLiteral("相似")})));
  // Needs the switches, levels, rows, boxes and people field in place, so it follows the last
  // section.
  _sync();
}

// Builds a title line over `rows` and files the dot, switch and rows under index(section). The
// title line stays outside `rows`, so dim() does not reach the switch that turns the detector on
// again.
QWidget* SpSmartPickSettingsForm::_section(SpSettingsSection section, const QString& title, const QString& help,
                                           QWidget* rows) {
  auto* titleRow = new QWidget;
  auto* row = new QHBoxLayout(titleRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* label = new QLabel(title);
  QFont font = label->font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  row->addWidget(label);
  auto* dot = new SpHelpDot(help, _clock);
  row->addWidget(dot);
  _helpDots[index(section)] = dot;
  row->addStretch(1);
  auto* toggle = new ToggleSwitch;
  toggle->setScale(kSwitchScale);
  // clicked reports presses and not setChecked(), so the sync that follows does not run this
  // handler again.
  connect(toggle, &QAbstractButton::clicked, this, [this, section](bool on) {
    switch (section) {
      case SpSettingsSection::closedEye: return _change({.closedEyeEnabled = on});
      case SpSettingsSection::underexposure: return _change({.underexposureEnabled = on});
      case SpSettingsSection::overexposure: return _change({.overexposureEnabled = on});
      case SpSettingsSection::blur: return _change({.blurEnabled = on});
      case SpSettingsSection::duplicate: return _change({.duplicateEnabled = on});
    }
  });
  row->addWidget(toggle);
  _switches[index(section)] = toggle;
  _rows[index(section)] = rows;
  return column({titleRow, rows}, 12);
}

// Builds a captioned three-way switch and files it under index(section). `segments` must run in
// the order of the enum's values, since a cell's number is cast straight to the setting and
// _sync() casts it back.
QWidget* SpSmartPickSettingsForm::_levelRow(SpSettingsSection section, const QString& label,
                                            const QStringList& segments) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(label);
  caption->setFixedWidth(56);
  row->addWidget(caption);
  row->addStretch(1);
  auto* level = new FlatTripleSwitch(segments, -1);
  connect(level, &FlatTripleSwitch::cellPressed, this, [this, section](int at) {
    const auto sensitivity = static_cast<SpSensitivity>(at);
    switch (section) {
      case SpSettingsSection::closedEye: return _change({.closedEyeSensitivity = sensitivity});
      case SpSettingsSection::underexposure: return _change({.underexposureSensitivity = sensitivity});
      case SpSettingsSection::overexposure: return _change({.overexposureSensitivity = sensitivity});
      case SpSettingsSection::blur: return _change({.blurSensitivity = sensitivity});
      // This row has an enum of its own, so the cell's number is cast to that and `sensitivity`
      // goes unused.
      case SpSettingsSection::duplicate:
        return _change({.duplicateSimilarity = static_cast<SpDuplicateSimilarity>(at)});
    }
  });
  row->addWidget(level);
  _levels[index(section)] = level;
  return holder;
}

// Builds the group exception of closed-eye detection. Only the box writes to _s; the count is put
// into the field once, here, and later read back from its text.
QWidget* SpSmartPickSettingsForm::_groupRow() {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  _group = new QCheckBox(QStringLiteral("合影超过"));
  connect(_group, &QCheckBox::clicked, this, [this](bool checked) { _change({.closedEyeSkipGroupOverN = checked}); });
  _people = new QLineEdit(QString::number(_s.closedEyeGroupPeopleThreshold));
  _people->setFixedSize(44, 26);
  _people->setAlignment(Qt::AlignCenter);
  _people->setInputMethodHints(Qt::ImhDigitsOnly);
  _people->setCursor(Qt::IBeamCursor);
  // Typing keeps the digits only, at most four.
  connect(_people, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString kept = spFilterPeopleInput(typed);
    // setText() does not emit textEdited, so the rewrite below does not call this handler again.
    if (kept == typed) return;
    // Read before setText(), which moves the cursor to the end, and capped at the new length:
    // "12a" with the cursor at 3 becomes "12" with the cursor at 2.
    const int cursor = std::min<int>(static_cast<int>(kept.size()), _people->cursorPosition());
    _people->setText(kept);
    _people->setCursorPosition(cursor);
  });
  row->addWidget(_group);
  row->addWidget(_people);
  row->addWidget(new QLabel(QStringLiteral("人不检测闭眼")));
  row->addStretch(1);
  return holder;
}

// The switches, levels and boxes all change _s through here, and the full sync keeps what they
// show in step with it.
void SpSmartPickSettingsForm::_change(const SpSmartPickSettingsChanges& changes) {
  _s = _s.copyWith(changes);
  _sync();
}

// Writes _s into the widgets. The people field's text is left alone: _s still holds the initial
// threshold, and writing that here would wipe out a typed count.
void SpSmartPickSettingsForm::_sync() {
  // Both arrays must run in the order of index(), because _switches, _levels and _rows are read at
  // the same place k; another order would show one detector's state on another's row. With only
  // blur off, k = 3 dims the blur level and the face box.
  const std::array<bool, 5> on{_s.closedEyeEnabled, _s.underexposureEnabled, _s.overexposureEnabled, _s.blurEnabled,
                               _s.duplicateEnabled};
  const std::array<int, 5> levels{static_cast<int>(_s.closedEyeSensitivity), static_cast<int>(_s.underexposureSensitivity),
                                  static_cast<int>(_s.overexposureSensitivity), static_cast<int>(_s.blurSensitivity),
                                  static_cast<int>(_s.duplicateSimilarity)};
  for (std::size_t k = 0; k < on.size(); ++k) {
    _switches[k]->setChecked(on[k]);
    _levels[k]->setSelectedIndex(levels[k]);
    dim(_rows[k], !on[k]);
  }
  _group->setChecked(_s.closedEyeSkipGroupOverN);
  _faceClear->setChecked(_s.blurSkipIfAnyFaceClear);
  // The field follows closed-eye detection alone, ticked or not.
  _people->setReadOnly(!_s.closedEyeEnabled);
  _people->setStyleSheet(_s.closedEyeEnabled
                             ? QStringLiteral("QLineEdit { color: rgba(255,255,255,230); font-size: 12px; "
                                              "background: rgba(255,255,255,20); border: 1px solid rgba(255,255,255,60); "
                                              "border-radius: 4px; }")
                             : QStringLiteral("QLineEdit { color: rgba(255,255,255,107); font-size: 12px; "
                                              "background: rgba(255,255,255,8); border: 1px solid rgba(255,255,255,25); "
                                              "border-radius: 4px; }"));
}

// Checks the field's text and not the threshold in _s, which typing does not update. On failure it
// warns through `view`, moves the focus to the field and returns false, leaving it to the caller
// to stop.
bool SpSmartPickSettingsForm::validate(ViewUtil& view) {
  if (spPeopleCountValid(_s.closedEyeSkipGroupOverN, _people->text())) return true;
  view.showInfoBar(InfoBarOptions{.content = QStringLiteral("请填写合影人数"),
                                  .title = {},
                                  .severity = InfoBarSeverity::Warning,
                                  .seconds = std::nullopt});
  _people->setFocus(Qt::OtherFocusReason);
  return false;
}

// Brings in the typed count at last: an empty field, which passes validate() while the group box
// is unticked, comes back as 10.
SpSmartPickSettings SpSmartPickSettingsForm::buildResult() const { return spSettingsFormResult(_s, _people->text()); }
