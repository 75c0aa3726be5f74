/*
 * Edits a set of face replacement values on two pages, one per mode, under a mode bar. The panel's
 * copy of the values is the single source: a control does not update another directly but hands a
 * small edit to _change, which applies it, refreshes the widgets from the values and then tells
 * the host. Values from the host come in through setValues, which refreshes without reporting
 * back, so the two sides do not loop. Sliders are described by slots that tie each widget to one
 * field, and their configurations are rebuilt from the values on each refresh.
 */
#include "optimal_group_photo/tools/ogp_replace_settings_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/tools/ogp_face_edit_help_texts.h"
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"
#include "optimal_group_photo/tools/ogp_slider_text.h"
#include "optimal_group_photo/tools/ogp_toggle_row.h"
#include "page/component/common/slider_help_icon.h"

namespace {

constexpr char kTextStyle[] = "color: white; font-size: 12px; background: transparent;";

QVBoxLayout* pageColumn(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

}  // namespace

OgpReplaceSettingsPanel::OgpReplaceSettingsPanel(OgpFaceFlyoutValues values, OgpReplaceSettingsActions actions,
                                                 std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _values(std::move(values)), _actions(std::move(actions)), _clock(std::move(clock)) {
  auto* column = pageColumn(this);
  // The bar also reports taps on the lit segment, so the host can get onChanged with the mode
  // unchanged.
  _modeBar = new OgpFlyoutPillBar({QStringLiteral("智能替换"), QStringLiteral("直接替换")}, _values.replaceMode,
                                  [this](int mode) { _change([mode](OgpFaceFlyoutValues& v) { ogpSetReplaceMode(v, mode); }); });
  column->addWidget(_modeBar);
  column->addSpacing(6);
  _pages = new QStackedWidget;
  _pages->addWidget(_buildSmartPage());
  _pages->addWidget(_buildDirectPage());
  column->addWidget(_pages);
  column->addStretch(1);
  // Must follow both page builders, as it uses the check box and radio buttons they create.
  _refresh();
}

// The pointer goes into the slot before the slot is stored, because _refresh and slider() reach
// the widget through it.
void OgpReplaceSettingsPanel::_addSlider(QVBoxLayout* column, SliderSlot slot) {
  slot.slider = new CustomSlider(_configFor(slot), _clock);
  slot.slider->setObjectName(QStringLiteral("replaceSlider"));
  column->addWidget(slot.slider);
  _slots.push_back(slot);
}

// The amount is a pointer to a member, so one function serves all the sliders; range slots move in
// steps of 0.1 between the crop limits, the others are percentages held as 0 to 1.
CustomSliderConfig OgpReplaceSettingsPanel::_configFor(const SliderSlot& slot) {
  const double value = _values.*(slot.amount);
  CustomSliderConfig config =
      slot.isRange ? ogpSteppedSliderConfig(slot.label, slot.help, value, kOgpCropScaleMin, kOgpCropScaleMax, 0.1,
                                            slot.defaultValue)
                   : ogpPercentSliderConfig(slot.label, slot.help, value, slot.defaultValue);
  // A locked slider still shows its value but gets no edit callback here, only the tap handler.
  if (slot.lockable && _values.identityEnhance) {
    config.onDisabledTap = _actions.onLockedSliderTap;
    return config;
  }
  // Copied because slot does not last: in _addSlider it is a parameter, gone by the time the
  // slider moves.
  const Amount amount = slot.amount;
  const bool isRange = slot.isRange;
  config.onChanged = [this, amount, isRange](double v) {
    _change([amount, isRange, v](OgpFaceFlyoutValues& values) {
      values.*amount = isRange ? ogpClampCropScale(v) : std::clamp(v, 0.0, 1.0);
    });
  };
  return config;
}

QWidget* OgpReplaceSettingsPanel::_buildSmartPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = pageColumn(page);
  column->addSpacing(10);
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::replaceRange, QStringLiteral("替换范围"), ogpReplaceRangeHelp(), false, true, kOgpCropScaleDefault});
  column->addSpacing(10);
  // Bound to the same field as the slider on the direct page, so a change on one shows on both.
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::faceSharpen, QStringLiteral("人脸清晰度"), ogpFaceSharpenHelp(), false, false, 0.2});
  column->addSpacing(30);
  _identity = new QCheckBox;
  _identity->setObjectName(QStringLiteral("identityEnhanceCheck"));
  _identity->setFixedSize(17, 17);
  // The clicked signal fires for the user but not for setChecked, so _refresh can set the box
  // without starting another edit; the radio buttons rely on this too.
  connect(_identity, &QCheckBox::clicked, this, [this](bool on) {
    _change([on](OgpFaceFlyoutValues& v) { v.identityEnhance = on; });
  });
  auto* row = new OgpToggleRow(_identity);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(6);
  rowLayout->addWidget(_identity);
  auto* label = new QLabel(QStringLiteral("人脸一致性增强"));
  label->setStyleSheet(QString::fromLatin1(kTextStyle));
  rowLayout->addWidget(label);
  rowLayout->addWidget(new SliderHelpIcon(ogpIdentityEnhanceHelp()));
  rowLayout->addStretch(1);
  column->addWidget(row);
  column->addSpacing(20);
  // This one and the two below are lockable: they take no edits while identityEnhance is on.
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::expressionFollow, QStringLiteral("表情跟随"), ogpExpressionFollowHelp(), true, false, 1});
  column->addSpacing(10);
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::eyeEnhance, QStringLiteral("眼部增强"), ogpEyeEnhanceHelp(), true});
  column->addSpacing(10);
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::lipEnhance, QStringLiteral("唇部增强"), ogpLipEnhanceHelp(), true});
  column->addStretch(1);
  return page;
}

QWidget* OgpReplaceSettingsPanel::_buildDirectPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = pageColumn(page);
  auto* note = new QLabel(QStringLiteral("适合连拍仅表情略不同的替换；姿态或光影差太多时不适用。"));
  note->setWordWrap(true);
  // The theme's style sheet sets label fonts, so the size goes through a style sheet too (whole pixels).
  note->setStyleSheet(QStringLiteral("color: rgba(255,255,255,158); font-size: 10px; background: transparent;"));
  column->addSpacing(10);
  column->addWidget(note);
  column->addSpacing(10 + 10);
  _addSlider(column, {nullptr, &OgpFaceFlyoutValues::faceSharpen, QStringLiteral("人脸清晰度"), ogpFaceSharpenHelp(), false, false, 0.2});
  column->addSpacing(10);
  _wholeFace = new QRadioButton(QStringLiteral("替换全脸"));
  _eyesOnly = new QRadioButton(QStringLiteral("替换眼睛"));
  auto* group = new QButtonGroup(page);
  for (QRadioButton* radio : {_wholeFace, _eyesOnly}) {
    radio->setStyleSheet(QString::fromLatin1(kTextStyle));
    group->addButton(radio);
  }
  connect(_wholeFace, &QRadioButton::clicked, this,
          [this] { _change([](OgpFaceFlyoutValues& v) { v.eyesOnly = false; }); });
  connect(_eyesOnly, &QRadioButton::clicked, this, [this] { _change([](OgpFaceFlyoutValues& v) { v.eyesOnly = true; }); });
  auto* radios = new QHBoxLayout;
  radios->setSpacing(15);
  radios->addWidget(_wholeFace);
  radios->addWidget(_eyesOnly);
  radios->addStretch(1);
  column->addLayout(radios);
  column->addStretch(1);
  return page;
}

void OgpReplaceSettingsPanel::setValues(OgpFaceFlyoutValues values) {
  _values = std::move(values);
  _refresh();
}

void OgpReplaceSettingsPanel::_change(const std::function<void(OgpFaceFlyoutValues&)>& edit) {
  edit(_values);
  _refresh();
  // Comes last, so the host sees finished values and may call setValues from the callback.
  if (_actions.onChanged) _actions.onChanged(_values);
}

void OgpReplaceSettingsPanel::_refresh() {
  _modeBar->setSelected(_values.replaceMode);
  // Page numbers follow the order of addWidget in the constructor; a mode other than direct shows
  // the smart page.
  _pages->setCurrentIndex(_values.replaceMode == kOgpReplaceModeDirect ? 1 : 0);
  _identity->setChecked(_values.identityEnhance);
  // Both calls are needed: Qt ignores unchecking the checked button of an exclusive group, so
  // whichever call passes true does the switching.
  _wholeFace->setChecked(!_values.eyesOnly);
  _eyesOnly->setChecked(_values.eyesOnly);
  // All are rebuilt, since identityEnhance locks or frees sliders other than the control just
  // used.
  for (const SliderSlot& slot : _slots) slot.slider->setConfig(_configFor(slot));
}

CustomSlider* OgpReplaceSettingsPanel::slider(const QString& caption) const {
  for (const SliderSlot& slot : _slots) {
    // The page test picks between the two sharpness sliders, which share a caption; a caption
    // found only on the hidden page gives null.
    if (slot.label == caption && _pages->currentWidget()->isAncestorOf(slot.slider)) return slot.slider;
  }
  return nullptr;
}
