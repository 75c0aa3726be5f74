/*
 * Edits one set of options through check boxes, sliders and a photo grid, and passes the run's
 * options on when started. Handlers write to the options; those whose change affects other
 * controls then call the refresh, which sets the controls from the options again. Identity
 * enhancement locks the sliders marked lockable, by giving them a configuration without a change
 * handler. The asking coroutine at the end works out the initial options, opens the dialog on a
 * route, waits for it to close and returns what the start callback left behind.
 */
#include "optimal_group_photo/page/dialogs/ogp_one_click_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/page/dialogs/ogp_base_image_grid.h"
#include "optimal_group_photo/page/dialogs/ogp_base_image_preview_dialog.h"
#include "optimal_group_photo/tools/ogp_face_edit_help_texts.h"
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"
#include "optimal_group_photo/tools/ogp_slider_text.h"
#include "optimal_group_photo/tools/ogp_toggle_row.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/slider_help_icon.h"

namespace {

constexpr int kPresetBodyMaxHeight = 425;
constexpr int kBodyMaxHeight = 465;
constexpr int kDescriptionGap = 20;
constexpr int kPanelPadding = 15;
constexpr int kPanelSpacing = 10;
constexpr int kCheckRowAbove = 20;
constexpr int kCheckRowBelow = 10;
const QString kStartResult = QStringLiteral("start");

// The alpha fills the first placeholder although it is the second parameter: textStyle(12, 224)
// gives rgba(255,255,255,224) at 12px.
QString textStyle(int pixelSize, int whiteAlpha) {
  return QStringLiteral("color: rgba(255,255,255,%1); font-size: %2px; background: transparent;").arg(whiteAlpha).arg(pixelSize);
}


}  // namespace

// `view` is kept by reference and used by the locked sliders' handler, so it must outlive the
// dialog. `_options` has to be set before _buildBody(), which picks the controls and their
// starting values from it.
OgpOneClickDialog::OgpOneClickDialog(OgpOneClickDialogInputs inputs, OgpOneClickOptions options, ViewUtil& view,
                                     std::shared_ptr<AppClock> clock, QWidget* parent)
    : ContentDialog(parent), _inputs(std::move(inputs)), _options(options), _view(view), _clock(std::move(clock)) {
  setTitle(QStringLiteral("一键合成最佳合照"), 20);
  setBody(_buildBody());
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _start = addStyledAction(QStringLiteral("开始合成"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_start, &QPushButton::clicked, this, [this] {
    // The options are handed over first: the dialog goes with its route once that has closed.
    if (_onStart) _onStart(_options.runOptions());
    DialogRoute::finishOf(this, QVariant(kStartResult));
  });
  setBounds(kMaxWidth, kMaxHeight);
  _refresh();
}

std::unique_ptr<QWidget> OgpOneClickDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  // Preset mode has no base section, hence the lower limit.
  body->setMaximumHeight(_options.presetMode ? kPresetBodyMaxHeight : kBodyMaxHeight);
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _description = new QLabel(_options.presetMode ? QStringLiteral("自动替换闭眼、侧脸、歪头、仰头、低头。")
                                                : QStringLiteral("自动选择最优底图，并替换闭眼、侧脸、歪头、仰头、低头。"));
  _description->setWordWrap(true);
  _description->setStyleSheet(textStyle(12, 224));
  column->addWidget(_description);
  column->addSpacing(kDescriptionGap);

  _panel = new QScrollArea;
  _panel->setObjectName(QStringLiteral("oneClickPanel"));
  _panel->setWidgetResizable(true);
  _panel->setFrameShape(QFrame::NoFrame);
  // A bar that is always there keeps the content's width the same when hiding the base section
  // makes the content shorter.
  _panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _panel->setStyleSheet(QStringLiteral(
      "QScrollArea#oneClickPanel { background: rgba(0,0,0,102); border-radius: 8px; }"
      "QScrollArea#oneClickPanel > QWidget > QWidget { background: transparent; }"
      "QScrollBar:vertical { width: 6px; background: transparent; }"
      "QScrollBar::handle:vertical { min-height: 18px; background: rgba(255,255,255,60); border-radius: 3px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  auto* content = new QWidget;
  // The row and slider helpers append to parent->layout(), so the content needs its layout before
  // the first of them is called.
  auto* items = new QVBoxLayout(content);
  items->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  items->setSpacing(kPanelSpacing);
  // With a preset base there is nothing to pick: `_autoBase`, `_baseSection` and `_grid` stay
  // null, and _refresh() tests for that.
  if (!_options.presetMode) {
    _autoBase = _addCheckRow(content, QStringLiteral("自动选择瑕疵最少底图"), 13, {}, _options.autoBase, [this](bool on) {
      _options.setAutoBase(on);
      _refresh();
    });
    _baseSection = _buildBaseSection(content);
    items->addWidget(_baseSection);
    items->addSpacing(0);  // the empty spacer that closes the base group
  }
  _addSlider(content, {nullptr, &OgpOneClickOptions::replaceRange, QStringLiteral("替换范围"), ogpReplaceRangeHelp(), false, true});
  _addSlider(content, {nullptr, &OgpOneClickOptions::faceSharpen, QStringLiteral("人脸清晰度"), ogpFaceSharpenHelp(), false, false});
  // The layout adds its own spacing of 10 between the rows around a spacer, so the spacer holds
  // only the rest: 20 - 10 = 10 above the check row, for a gap of 20, and 10 - 10 = 0 below it.
  items->addSpacing(kCheckRowAbove - kPanelSpacing);
  // The refresh is needed here because this option locks or frees the three lockable sliders
  // below.
  _identity = _addCheckRow(content, QStringLiteral("人脸一致性增强"), 12,
                           QStringLiteral("智能替换时生效。\n") + ogpIdentityEnhanceHelp(), _options.identityEnhance,
                           [this](bool on) {
                             _options.identityEnhance = on;
                             _refresh();
                           });
  items->addSpacing(kCheckRowBelow - kPanelSpacing);
  _addSlider(content, {nullptr, &OgpOneClickOptions::expressionFollow, QStringLiteral("表情跟随"), ogpExpressionFollowHelp(), true, false});
  _addSlider(content, {nullptr, &OgpOneClickOptions::eyeEnhance, QStringLiteral("眼部增强"), ogpEyeEnhanceHelp(), true, false});
  _addSlider(content, {nullptr, &OgpOneClickOptions::lipEnhance, QStringLiteral("唇部增强"), ogpLipEnhanceHelp(), true, false});
  items->addSpacing(kCheckRowAbove - kPanelSpacing);
  // No refresh on this one: no other control depends on the option.
  _autoEdit = _addCheckRow(content, QStringLiteral("允许自动编辑人脸"), 12,
                           QStringLiteral("其他照片里没有更合适的人脸时，自动扶正头姿；\n若闭眼则调整眨眼把眼睛睁开。"),
                           _options.allowAutoEdit, [this](bool on) { _options.allowAutoEdit = on; });
  items->addSpacing(kCheckRowBelow - kPanelSpacing);
  // Takes up spare height, so the rows stay together at the top when the panel is taller than they
  // are.
  items->addStretch(1);
  // The content already has its layout and rows here; a layout added after setWidget() would not
  // make the content show by itself.
  _panel->setWidget(content);
  column->addWidget(_panel, 1);
  return body;
}

// Builds the grid in the order of the photos. Choosing a photo stores its id and refreshes, which
// marks it in the grid; the preview handler looks the photo up by id in `_inputs`, so the list
// must stay in place while the dialog lives.
QWidget* OgpOneClickDialog::_buildBaseSection(QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPanelSpacing);
  auto* caption = new QLabel(QStringLiteral("指定底图"), section);
  caption->setStyleSheet(textStyle(11, 140));
  column->addWidget(caption);
  std::vector<OgpBaseGridEntry> entries;
  entries.reserve(_inputs.photos.size());
  for (const OgpImageModel& photo : _inputs.photos)
    entries.push_back({photo.id, ogpPreviewDisplayPath(_inputs.projectFolder, photo.id, photo.path)});
  _grid = new OgpBaseImageGrid(
      std::move(entries),
      [this](std::int64_t id) {
        _options.chosenBaseId = id;
        _refresh();
      },
      [this](std::int64_t id) {
        for (const OgpImageModel& photo : _inputs.photos)
          if (photo.id == id) ogpShowBaseImagePreviewDialog(this, photo);
      },
      section);
  column->addWidget(_grid);
  return section;
}

// Adds a row to the parent's layout and returns its box. An empty `help` leaves out the help icon,
// as for the automatic base row.
QCheckBox* OgpOneClickDialog::_addCheckRow(QWidget* parent, const QString& text, int pixelSize, const QString& help,
                                           bool checked, std::function<void(bool)> onToggled) {
  auto* box = new QCheckBox;
  box->setFixedSize(17, 17);
  box->setChecked(checked);
  // clicked, unlike toggled, is not emitted by setChecked(), so the calls in _refresh() do not run
  // the handlers again.
  connect(box, &QCheckBox::clicked, this, [onToggled = std::move(onToggled)](bool on) { onToggled(on); });
  auto* row = new OgpToggleRow(box, parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(box);
  auto* label = new QLabel(text);
  label->setStyleSheet(textStyle(pixelSize, 255));
  layout->addWidget(label);
  if (!help.isEmpty()) layout->addWidget(new SliderHelpIcon(help));
  layout->addStretch(1);
  parent->layout()->addWidget(row);
  return box;
}

// The slider is made from the slot first and stored in it, then the slot moves into `_sliders`,
// where _refresh() and slider() find it.
void OgpOneClickDialog::_addSlider(QWidget* parent, SliderSlot slot) {
  slot.slider = new CustomSlider(_configFor(slot), _clock, parent);
  parent->layout()->addWidget(slot.slider);
  _sliders.push_back(std::move(slot));
}

// Makes a fresh configuration from the option the slot's member pointer names, so the same code
// serves for building a slider and for updating it.
CustomSliderConfig OgpOneClickDialog::_configFor(const SliderSlot& slot) {
  const double value = _options.*(slot.value);
  // A double tap restores the range's own default but sets a 0..1 amount to 0.
  CustomSliderConfig config = slot.isRange ? ogpSteppedSliderConfig(slot.label, slot.help, value, kOgpCropScaleMin,
                                                                     kOgpCropScaleMax, 0.1, kOgpCropScaleDefault)
                                           : ogpPercentSliderConfig(slot.label, slot.help, value, 0);
  // A locked slider still shows its value but gets no onChanged, so it cannot write to the
  // options; a tap on it shows the hint instead.
  if (slot.lockable && _options.identityEnhance) {
    config.onDisabledTap = [this] { ogpShowIdentityEnhanceSliderLockedHint(_view); };
    return config;
  }
  // Copied out because the handler outlives `slot`: while building, that is a parameter of
  // _addSlider() which is moved from afterwards.
  const auto member = slot.value;
  const bool isRange = slot.isRange;
  // Values are clamped before they are stored: an amount of 1.2 becomes 1.0, while the replace
  // range keeps to its own limits. No refresh follows, as no other control shows this value.
  config.onChanged = [this, member, isRange](double v) {
    _options.*member = isRange ? ogpClampCropScale(v) : std::clamp(v, 0.0, 1.0);
  };
  return config;
}

// Sets every control from `_options`; call it after a change that more than one control reflects.
// It needs the whole body built, since the two lower check boxes are used without a null test.
void OgpOneClickDialog::_refresh() {
  if (_autoBase != nullptr) _autoBase->setChecked(_options.autoBase);
  if (_baseSection != nullptr) _baseSection->setVisible(!_options.autoBase);
  if (_grid != nullptr) _grid->setChosen(_options.chosenBaseId);
  _identity->setChecked(_options.identityEnhance);
  _autoEdit->setChecked(_options.allowAutoEdit);
  // New configurations for all sliders, because the lock is decided in _configFor() and not kept
  // in the slot.
  for (const SliderSlot& slot : _sliders) slot.slider->setConfig(_configFor(slot));
}

// Matches the exact caption given in _buildBody(); null when no slider has it.
CustomSlider* OgpOneClickDialog::slider(const QString& caption) const {
  for (const SliderSlot& slot : _sliders)
    if (slot.label == caption) return slot.slider;
  return nullptr;
}

// `view` is a reference held across the wait, so it must live until the task completes.
QCoro::Task<std::optional<OgpAutoBestGroupOptions>> ogpAskAutoBestOneClickOptions(QWidget* context,
                                                                                   OgpOneClickDialogInputs inputs,
                                                                                   ViewUtil& view,
                                                                                   std::shared_ptr<AppClock> clock) {
  // Must come before `inputs` is moved into the dialog, as it reads the photos.
  const std::optional<OgpOneClickOptions> initial =
      ogpInitialOneClickOptions(inputs.photos, inputs.currentImageId, inputs.presetBaseId);
  if (!initial || context == nullptr) co_return std::nullopt;
  auto dialog = std::make_unique<OgpOneClickDialog>(std::move(inputs), *initial, view, std::move(clock));
  // Shared between this coroutine and the callback inside the dialog, so the result can still be
  // read when the dialog is gone. It stays empty unless the start button was pressed.
  auto chosen = std::make_shared<std::optional<OgpAutoBestGroupOptions>>();
  dialog->setOnStart([chosen](OgpAutoBestGroupOptions options) { *chosen = options; });
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(dialog));
  // Without a route there is nothing to wait for, which counts as no choice.
  if (route == nullptr) co_return std::nullopt;
  co_await route->waitFinished();
  co_return *chosen;
}
