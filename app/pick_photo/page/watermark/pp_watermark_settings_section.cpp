/*
 * Builds the watermark panel over a record shared with its owner and keeps widgets and record in
 * step. The widgets are made once; user input goes through _change, which edits the record, tells
 * the owner and calls refresh, while the opacity slider splits these steps between dragging and
 * release. refresh reads the record back into the controls and the preview layer. The image
 * folder, the file choice and the colour dialog are awaited in coroutines, which check after
 * waiting that the panel still exists before they touch it.
 */
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/argb_color.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/watermark/pp_watermark_config_from.h"
#include "pick_photo/page/watermark/pp_watermark_nine_grid.h"
#include "pick_photo/service/pp_watermark_image_install.h"
#include "utils/app_clock.h"

namespace {

constexpr int kCheckerSquare = 10;
constexpr int kColourDialogWidth = 360;
constexpr int kColourDialogHeight = 520;

// The transparency checkerboard under the preview, with rounded corners.
class CheckerBox final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The squares start at multiples of 10, so a side of 118 takes twelve, the last one starting at
  // 110 and cut off by the widget's edge. The clip path rounds the corners.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    for (int row = 0; row * kCheckerSquare < height(); ++row) {
      for (int column = 0; column * kCheckerSquare < width(); ++column) {
        const QColor colour((column + row) % 2 == 1 ? 0xFF3D3D42 : 0xFF2A2A2E);
        painter.fillRect(column * kCheckerSquare, row * kCheckerSquare, kCheckerSquare, kCheckerSquare, colour);
      }
    }
  }
};

QLabel* rowLabel(const QString& text, QWidget* parent, int width = 60) {
  auto* label = new QLabel(text, parent);
  // A width of 0 leaves the label at its natural size.
  if (width > 0) label->setMinimumWidth(width);  // a column as wide as the longest label at the least
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;")
                           .arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  return label;
}

QHBoxLayout* tightRow(QWidget* host, int spacing = 8) {
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

// Two exclusive radio buttons; choosing one that was not chosen reports its index.
std::pair<QRadioButton*, QRadioButton*> radioPair(const QString& first, const QString& second, QWidget* parent,
                                                  QHBoxLayout* row, std::function<void(int)> chosen) {
  auto* group = new QButtonGroup(parent);
  auto* a = new QRadioButton(first, parent);
  auto* b = new QRadioButton(second, parent);
  group->addButton(a, 0);
  group->addButton(b, 1);
  row->addWidget(a);
  row->addWidget(b);
  // idClicked comes from user clicks and not from setChecked, so refresh can set the radios
  // without causing another change.
  QObject::connect(group, &QButtonGroup::idClicked, parent, [chosen = std::move(chosen)](int id) { chosen(id); });
  return {a, b};
}

// Limits what is shown and leaves the record alone: a stored 140 appears as 100 and stays 140
// until the slider is moved.
int shownOpacity(std::int64_t stored) { return static_cast<int>(std::clamp<std::int64_t>(stored, 0, 100)); }

}  // namespace

std::unique_ptr<PpWatermarkSettingsSection> PpWatermarkSettingsSection::forProject(
    std::shared_ptr<PpProjectSettings> settings, QString projectName, PpWatermarkSectionDeps deps) {
  // The folder callback keeps its own copies of the id and the name, so it can run at any later
  // time; the name stays the one given here.
  const std::int64_t projectId = settings->projectId;
  // An aliasing pointer: it points at the PpPickOptions part but shares ownership of the whole
  // settings object. The panel therefore edits the owner's own record, and that record lives at
  // least as long as the panel.
  std::shared_ptr<PpPickOptions> record(settings, settings.get());
  return std::unique_ptr<PpWatermarkSettingsSection>(new PpWatermarkSettingsSection(
      std::move(record), [projectId, projectName] { return pp_folders::projectWatermarkDir(projectId, projectName); },
      std::move(deps)));
}

std::unique_ptr<PpWatermarkSettingsSection> PpWatermarkSettingsSection::forPreset(std::shared_ptr<PpPickPreset> preset,
                                                                                  PpWatermarkSectionDeps deps) {
  const std::int64_t presetId = preset->id;
  // Shares ownership of the whole preset in the same way as forProject does for the settings.
  std::shared_ptr<PpPickOptions> record(preset, preset.get());
  deps.onWatermarkImageChanged = {};  // a preset's image is shown nowhere else
  auto section = std::unique_ptr<PpWatermarkSettingsSection>(new PpWatermarkSettingsSection(
      std::move(record), [presetId] { return pp_folders::presetWatermarkDir(presetId); }, std::move(deps)));
  // The id in the object name tells the panels of different presets apart.
  section->setObjectName(QStringLiteral("pp_wm_%1").arg(presetId));
  return section;
}

PpWatermarkSettingsSection::PpWatermarkSettingsSection(std::shared_ptr<PpPickOptions> record,
                                                       std::function<QCoro::Task<QString>()> folder,
                                                       PpWatermarkSectionDeps deps)
    : _deps(std::move(deps)), _record(std::move(record)), _folder(std::move(folder)) {
  // Must come before _build, which hands the clock to the slider and the preview layer.
  if (!_deps.clock) _deps.clock = systemAppClock();
  _build();
  // Needs the widgets from _build, since refresh uses them without null checks. The image folder
  // is still empty at this point.
  refresh();
  // The task is not awaited: a constructor cannot wait, and the coroutine runs on by itself and
  // refreshes again once the folder is known.
  _refreshImageDir();
}

PpWatermarkSettingsSection::~PpWatermarkSettingsSection() = default;

void PpWatermarkSettingsSection::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* header = new QWidget(this);
  auto* headerRow = tightRow(header, 10);
  auto* title = new QLabel(QStringLiteral("水印设置"), header);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: 600;"));
  headerRow->addWidget(title);
  _enabled = new ToggleSwitch(header);
  headerRow->addWidget(_enabled);
  _state = rowLabel({}, header, 0);
  headerRow->addWidget(_state);
  headerRow->addStretch(1);
  // The record holds the switch as a number, so the handler writes 1 or 0.
  connect(_enabled, &ToggleSwitch::clicked, this,
          [this](bool on) { _change([on](PpPickOptions& r) { r.wmEnabled = on ? 1 : 0; }); });
  column->addWidget(header);

  // Holds the rows below the header, so refresh can hide them together while the switch and its
  // state text stay in view.
  _body = new QWidget(this);
  auto* rows = new QVBoxLayout(_body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(16);
  rows->addWidget(_buildPlacement());

  auto* opacityRow = new QWidget(_body);
  auto* opacity = tightRow(opacityRow);
  opacity->addWidget(rowLabel(QStringLiteral("不透明度"), opacityRow));
  CustomSliderConfig slider;
  slider.min = 0;
  slider.max = 100;
  slider.showValue = false;
  // While dragging, the record and the preview follow at once but the owner is not told, which
  // spares it a call for each step. The value is rounded to a whole percent: 54.6 is stored as 55.
  slider.onChanged = [this](double value) {
    _record->wmOpacity = std::clamp<std::int64_t>(std::llround(value), 0, 100);
    refresh();
  };
  // The record already has the final value from onChanged, so only the notice to the owner is left
  // to send.
  slider.onChangeEnd = [this] {
    if (_deps.onChanged) _deps.onChanged();
  };
  _opacity = new CustomSlider(slider, _deps.clock, opacityRow);
  _opacity->setFixedWidth(176);
  opacity->addWidget(_opacity);
  _opacityNumber = rowLabel({}, opacityRow, 0);
  // A fixed width keeps the row still when the number grows from 9 to 100.
  _opacityNumber->setFixedWidth(30);
  _opacityNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  opacity->addWidget(_opacityNumber);
  opacity->addStretch(1);
  rows->addWidget(opacityRow);

  auto* typeRow = new QWidget(_body);
  auto* type = tightRow(typeRow);
  type->addWidget(rowLabel(QStringLiteral("水印类型"), typeRow));
  // The button ids are the stored values: 0 for text, 1 for image.
  std::tie(_text, _image) = radioPair(QStringLiteral("文字"), QStringLiteral("图片"), typeRow, type, [this](int id) {
    _change([id](PpPickOptions& r) { r.wmType = id; });
  });
  type->addStretch(1);
  rows->addWidget(typeRow);
  rows->addWidget(_buildKindRows());
  column->addWidget(_body);
  column->addStretch(1);
}

QWidget* PpWatermarkSettingsSection::_buildPlacement() {
  auto* placement = new QWidget(_body);
  auto* row = tightRow(placement, 16);
  auto* checker = new CheckerBox(placement);
  // The size has to be fixed before the layer copies the rectangle below; no layout manages the
  // layer, so its geometry is set this once.
  checker->setFixedSize(kPreviewSide, kPreviewSide);
  _preview = checker;
  _layer = new PpWatermarkLayer(_deps.clock, {}, checker);
  _layer->setGeometry(checker->rect());
  // Lets mouse events pass through the layer to the widget beneath.
  _layer->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(checker, 0, Qt::AlignBottom);

  auto* block = new QWidget(placement);
  // As tall as the preview, so hiding the position row for the tiled layout does not change the
  // height of the whole placement row.
  block->setFixedHeight(kPreviewSide);
  auto* blockColumn = new QVBoxLayout(block);
  blockColumn->setContentsMargins(0, 0, 0, 0);
  auto* distribution = new QWidget(block);
  auto* distributionRow = tightRow(distribution);
  distributionRow->addWidget(rowLabel(QStringLiteral("分布："), distribution, 0));
  std::tie(_grid, _tiled) = radioPair(QStringLiteral("九宫格"), QStringLiteral("平铺"), distribution, distributionRow,
                                      [this](int id) {
                                        // A click on the layout already in force ends here,
                                        // without a needless notice to the owner. Any value other
                                        // than 0 counts as tiled, so with 2 stored a click on
                                        // tiled (id 1) leaves the 2 in place.
                                        if ((id == 1) == (_record->wmLayout != 0)) return;
                                        _change([id](PpPickOptions& r) { r.wmLayout = id; });
                                      });
  distributionRow->addStretch(1);
  blockColumn->addWidget(distribution);
  blockColumn->addStretch(1);
  _positionRow = new QWidget(block);
  auto* position = tightRow(_positionRow);
  position->addWidget(rowLabel(QStringLiteral("位置："), _positionRow, 0), 0, Qt::AlignTop);
  // The cell number, 0 to 8 row by row, is stored as it is; the refresh at the end of _change then
  // moves the highlight.
  _nineGrid = new PpWatermarkNineGrid(
      [this](int cell) { _change([cell](PpPickOptions& r) { r.wmGridIndex = cell; }); }, _positionRow);
  position->addWidget(_nineGrid);
  position->addStretch(1);
  blockColumn->addWidget(_positionRow);
  row->addWidget(block, 1, Qt::AlignBottom);
  return placement;
}

QWidget* PpWatermarkSettingsSection::_buildKindRows() {
  auto* kinds = new QWidget(_body);
  auto* column = new QVBoxLayout(kinds);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  _textRow = new QWidget(kinds);
  auto* text = tightRow(_textRow);
  text->addWidget(rowLabel(QStringLiteral("水印文字"), _textRow));
  // The box takes the record's text here and refresh does not write to it, so the caret is not
  // disturbed while the user types.
  _textBox = new SettingsTextBox(
      SettingsTextBoxOptions{.text = _record->wmText.value_or(QString()), .placeholder = QStringLiteral("输入文字")},
      _textRow);
  _textBox->setFixedSize(196, 32);
  // textEdited reports typing but not setText. An emptied box is stored as no text at all rather
  // than as an empty string. Capturing by reference works because _change runs the function before
  // it returns.
  connect(_textBox->field(), &QLineEdit::textEdited, this, [this](const QString& typed) {
    _change([&typed](PpPickOptions& r) { r.wmText = typed.isEmpty() ? std::nullopt : std::optional(typed); });
  });
  text->addWidget(_textBox);
  _swatch = new QPushButton(_textRow);
  _swatch->setObjectName(QStringLiteral("ppWatermarkSwatch"));
  _swatch->setFixedSize(28, 28);
  _swatch->setToolTip(QStringLiteral("文字颜色"));
  _swatch->setCursor(Qt::PointingHandCursor);
  connect(_swatch, &QPushButton::clicked, this, [this] { _pickColour(); });
  text->addWidget(_swatch);
  text->addStretch(1);
  column->addWidget(_textRow);

  _imageRows = new QWidget(kinds);
  auto* imageColumn = new QVBoxLayout(_imageRows);
  imageColumn->setContentsMargins(0, 0, 0, 0);
  imageColumn->setSpacing(8);
  auto* pickRow = new QWidget(_imageRows);
  auto* pick = tightRow(pickRow);
  _pickImage = new QPushButton(pickRow);
  _pickImage->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _pickImage->setCursor(Qt::PointingHandCursor);
  connect(_pickImage, &QPushButton::clicked, this, [this] { _pickPng(); });
  pick->addWidget(_pickImage);
  auto* hint = new QLabel(QStringLiteral("（支持PNG格式，大小不超过200K）"), pickRow);
  hint->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 115); font-size: 12pt;"));
  pick->addWidget(hint);
  pick->addStretch(1);
  imageColumn->addWidget(pickRow);
  auto* currentRow = new QWidget(_imageRows);
  auto* current = tightRow(currentRow);
  _currentImage = new QLabel(currentRow);
  // Keeps a file name that contains markup characters from being read as rich text.
  _currentImage->setTextFormat(Qt::PlainText);
  _currentImage->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 140); font-size: 12pt;"));
  current->addWidget(_currentImage);
  _clearImage = new QPushButton(QStringLiteral("清除"), currentRow);
  _clearImage->setFlat(true);
  _clearImage->setCursor(Qt::PointingHandCursor);
  _clearImage->setStyleSheet(QStringLiteral("QPushButton { color: #00E64B; border: none; background: transparent; }"));
  // Takes the image out of the record and leaves the file on disk. An image watermark without an
  // image would have nothing to draw, so type 1 falls back to text, which also brings the text row
  // back.
  connect(_clearImage, &QPushButton::clicked, this, [this] {
    _change([](PpPickOptions& r) {
      r.wmImageFile = std::nullopt;
      if (r.wmType == 1) r.wmType = 0;
    });
  });
  current->addWidget(_clearImage);
  current->addStretch(1);
  imageColumn->addWidget(currentRow);
  column->addWidget(_imageRows);
  return kinds;
}

// Copies the record into the widgets and writes nothing back, so it can be called at any time
// after _build, also when the owner has changed the record itself.
void PpWatermarkSettingsSection::refresh() {
  const PpPickOptions& r = *_record;
  const bool on = r.wmEnabled != 0;
  _enabled->setChecked(on);
  _state->setText(on ? QStringLiteral("已开启") : QStringLiteral("已关闭"));
  _body->setVisible(on);
  (r.wmLayout == 0 ? _grid : _tiled)->setChecked(true);
  // A position has a meaning in the nine-grid layout alone; tiling hides the picker but keeps the
  // stored cell for a return to the grid.
  _positionRow->setVisible(r.wmLayout == 0);
  _nineGrid->setCurrent(r.wmGridIndex);
  const int opacity = shownOpacity(r.wmOpacity);
  // Compares rounded values so that a drag is not disturbed: with the slider at 54.6 and 55 stored
  // nothing is set, and the handle does not jump to the whole number.
  if (std::llround(_opacity->config().value) != opacity) _opacity->setValue(opacity);
  _opacityNumber->setText(QString::number(opacity));
  (r.wmType == 1 ? _image : _text)->setChecked(true);
  // Any type other than 1 is shown as text, matching the radio chosen above.
  _textRow->setVisible(r.wmType != 1);
  _imageRows->setVisible(r.wmType == 1);
  const QColor colour = argbToColor(r.wmTextColor);
  // HexArgb keeps the alpha, so a translucent text colour also looks translucent on the swatch.
  // The id selector limits the style to this button.
  _swatch->setStyleSheet(QStringLiteral("#ppWatermarkSwatch { background: %1; border-radius: 4px;"
                                        " border: 1px solid rgba(255, 255, 255, 71); }"
                                        " #ppWatermarkSwatch:hover { border-color: rgba(255, 255, 255, 140); }")
                             .arg(colour.name(QColor::HexArgb)));
  _pickImage->setText(r.wmImageFile ? QStringLiteral("更换水印图") : QStringLiteral("自定义水印"));
  // Hides the row that holds the label, and with it the clear button, when there is no image to
  // name or to clear.
  _currentImage->parentWidget()->setVisible(r.wmImageFile.has_value());
  _currentImage->setText(QStringLiteral("当前：%1").arg(r.wmImageFile.value_or(QString())));
  PpWatermarkLayerParams params;
  // While the switch is off the config keeps its default value, and the record's watermark is not
  // passed to the layer.
  if (on) params.config = ppWatermarkConfigFrom(r);
  params.imageDir = _imageDir;
  // A replaced image keeps the same file name, so the config alone would look unchanged; the epoch
  // is what differs.
  params.imageEpoch = _imageEpoch;
  params.gridUnitCap = 24;
  params.tiledUnitCap = 14;
  params.tiledStepFactorX = 1.0;
  params.tiledStepFactorY = 0.48;
  params.edgePadding = 4;
  params.fontSize = 8;
  params.textShadow = true;
  _layer->setParams(std::move(params));
  _layer->update();
}

// The owner is told before the refresh, so corrections it makes to the record in onChanged are
// shown as well. The callback must not destroy the panel, because refresh still runs on it
// afterwards.
void PpWatermarkSettingsSection::_change(const std::function<void(PpPickOptions&)>& change) {
  change(*_record);
  if (_deps.onChanged) _deps.onChanged();
  refresh();
}

QCoro::Task<> PpWatermarkSettingsSection::_refreshImageDir() {
  // Turns null when the panel is destroyed, which can happen while the folder is being looked up;
  // the check after the await then ends the coroutine before it touches a member.
  QPointer<PpWatermarkSettingsSection> self(this);
  auto resolving = _folder();
  const QString folder = co_await resolving;
  if (!self) co_return;
  _imageDir = folder;
  refresh();
}

QCoro::Task<> PpWatermarkSettingsSection::_pickPng() {
  QPointer<PpWatermarkSettingsSection> self(this);
  FilePickers::PickOpenFile pick = _deps.pickPng ? _deps.pickPng : systemFilePickers().pickOpenFile;
  auto picking = pick(FilePickerTypeGroup{.label = QStringLiteral("PNG"), .extensions = {QStringLiteral("png")}});
  const std::optional<QString> chosen = co_await picking;
  // Ends without a message when the user cancelled the chooser or the panel closed meanwhile.
  if (!chosen || !self) co_return;
  // Asks for the folder again instead of using _imageDir, which is still empty if the first lookup
  // has not finished.
  auto resolving = _folder();
  const QString folder = co_await resolving;
  if (!self) co_return;
  const std::expected<QString, QString> installed = ppInstallWatermarkPng(*chosen, folder);
  // On failure the record, the epoch and the preview stay as they were, and the reason is shown as
  // a warning.
  if (!installed) {
    ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning, installed.error());
    co_return;
  }
  // Raised before _change, whose refresh hands the epoch and the folder to the preview layer;
  // afterwards would be too late for that refresh.
  ++_imageEpoch;
  _imageDir = folder;
  // Choosing an image also switches the type to image, so the new file shows at once.
  _change([](PpPickOptions& r) {
    r.wmImageFile = QString::fromLatin1(kPpWatermarkImageFile);
    r.wmType = 1;
  });
  // Comes after _change, so a listener that reads the record finds the new file name and type in
  // it.
  if (_deps.onWatermarkImageChanged) _deps.onWatermarkImageChanged();
}

QCoro::Task<> PpWatermarkSettingsSection::_pickColour() {
  QPointer<PpWatermarkSettingsSection> self(this);
  auto content = std::make_unique<ContentDialog>();
  content->setTitle(QStringLiteral("文字颜色"), 18);
  auto picker = std::make_unique<QColorDialog>(argbToColor(_record->wmTextColor));
  // The picker is embedded in a dialog that has its own two buttons, so it must be Qt's own widget
  // and not the platform's window, and must bring no buttons. The alpha channel is offered because
  // the stored colour has one.
  picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons);
  // Clears the dialog's window flag; otherwise the picker would open as a window of its own
  // instead of sitting in the body.
  picker->setWindowFlags(Qt::Widget);
  // 360 × 520 at the most, unless the toolkit's picker needs more: cut, its fields would be out of reach.
  const QSize needed = picker->sizeHint() + QSize(48, 0);
  // A picker hint of 500 × 400 needs 548 × 540 with the margins and the room for title and
  // buttons, which is more than 360 × 520, so the larger figures win.
  content->setBounds(std::max(kColourDialogWidth, needed.width()), std::max(kColourDialogHeight, needed.height() + 140));
  // Taken before the move, since picker is empty afterwards; the confirm handler reads the colour
  // through it.
  QColorDialog* colours = picker.get();
  content->setBody(std::move(picker));
  QPushButton* cancel = content->addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  QPushButton* confirm = content->addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  // Finishes without a value, which leaves the result empty and the record unchanged.
  connect(cancel, &QPushButton::clicked, cancel, [cancel] { DialogRoute::finishOf(cancel); });
  // The colour is read at the click and travels in the result, so nothing needs the picker once
  // the dialog has closed.
  connect(confirm, &QPushButton::clicked, confirm, [confirm, colours] {
    DialogRoute::finishOf(confirm, QVariant::fromValue(colours->currentColor()));
  });
  auto showing = showMyDialog(this, std::move(content));
  const DialogResult result = co_await showing;
  // The panel may have gone while the dialog was open, and an empty result means that no colour
  // was confirmed.
  if (!self || !result) co_return;
  const QColor picked = result->value<QColor>();
  _change([&picked](PpPickOptions& r) { r.wmTextColor = colorToArgb(picked); });
}
