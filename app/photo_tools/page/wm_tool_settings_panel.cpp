/*
 * Builds the settings and export controls once, then keeps them in step with the controller. Input
 * goes to the controller's setters, and its changed signal runs refresh(), which reads all
 * settings back into the controls; exportProgress runs only the cheaper refreshProgress(). While
 * an export runs, buttons are disabled, sliders lose their callbacks, and the text box and
 * position picker stop writing. File pickers, the export and the colour dialog are coroutines
 * whose tasks are handed to _tasks.
 */
#include "photo_tools/page/wm_tool_settings_panel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/argb_color.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/view_util_dialogs.h"
#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/wm_nine_grid_anchor.h"
#include "photo_tools/page/wm_tool_shown_angle.h"

namespace {

constexpr int kTextType = 0;
constexpr int kImageType = 1;
constexpr int kNineGrid = 0;
constexpr int kPictureHeight = 72;

QLabel* heading(const QString& text, QWidget* parent) { return ptSecondaryLabel(text, parent, 13); }

QPushButton* modeHalf(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedHeight(32);
  return button;
}

void styleModeHalf(QPushButton* button, bool selected) {
  button->setStyleSheet(QStringLiteral("border: none; border-radius: 6px; background: %1; color: %2;")
                            .arg(selected ? app_style::styleSheetColour(app_style::kButtonBackground)
                                          : QStringLiteral("transparent"),
                                 app_style::styleSheetColour(selected ? app_style::kText : app_style::kSecondaryText)));
}

CustomSlider* slider(const QString& label, int min, int max, const QString& unit, std::shared_ptr<AppClock> clock,
                     QWidget* parent) {
  CustomSliderConfig config;
  config.label = label;
  config.min = min;
  config.max = max;
  config.bidirectional = min < 0;
  // The default is the value in the range nearest to 0: 0 for -180 to 180, 10 for 10 to 300.
  config.defaultValue = std::max(min, std::min(max, 0));
  config.valueFormatter = [unit](double value) { return QString::number(std::lround(value)) + unit; };
  config.valueParser = [unit](const QString& text) -> std::optional<double> {
    bool ok = false;
    // The unit may be typed or left out: both "45 %" and "45" give 45 for a percent slider, while
    // "abc" gives no value.
    const double value = QString(text).remove(unit).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
  };
  return new CustomSlider(config, std::move(clock), parent);
}

// The slider shows the setting kept to its range; without a setter (during an export) it does not react.
void showSlider(CustomSlider* slider, int value, std::function<void(int)> set) {
  // The whole config is copied and put back, so the label, range, formatter and parser survive;
  // only the value and the callback change.
  CustomSliderConfig config = slider->config();
  // The clamp affects the display alone: a setting of 350 on a slider of 10 to 300 shows 300 and
  // is not written back.
  config.value = std::clamp<double>(value, config.min, config.max);
  // The slider reports fractions and the setters take whole numbers: 42.6 is passed on as 43.
  config.onChanged = set ? [set](double moved) { set(static_cast<int>(std::lround(moved))); }
                         : std::function<void(double)>();
  slider->setConfig(config);
}

QPixmap swatch(uint32_t argb) {
  QPixmap pixmap(20, 20);
  pixmap.fill(QColor::fromRgba(argb));
  return pixmap;
}

// Outside the coroutine: GCC 12 cannot keep QStringLiteral's data in a coroutine frame.
ConfirmDialogOptions colourDialogOptions(std::unique_ptr<QWidget> body) {
  ConfirmDialogOptions options;
  options.contentWidget = std::move(body);
  options.confirmText = QStringLiteral("确定");
  options.cancelText = QStringLiteral("取消");
  options.maxWidth = 620;
  options.titleSize = 18;
  return options;
}

QString colourDialogTitle() { return QStringLiteral("文字颜色"); }

}  // namespace

PtWmSettingsPanel::PtWmSettingsPanel(WatermarkToolController& controller, std::shared_ptr<AppClock> clock,
                                     QWidget* parent)
    : QWidget(parent), _controller(controller), _clock(std::move(clock)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The controls must exist before refresh() runs, because it uses their pointers unchecked; hence
  // both build calls come before the connections and the first refresh.
  scroll->setWidget(buildSettings());
  column->addWidget(scroll, 1);
  column->addWidget(ptDivider(Qt::Horizontal, this));
  column->addWidget(buildExportControls());
  connect(&controller, &WatermarkToolController::changed, this, &PtWmSettingsPanel::refresh);
  connect(&controller, &WatermarkToolController::exportProgress, this, &PtWmSettingsPanel::refreshProgress);
  refresh();
}

PtWmSettingsPanel::~PtWmSettingsPanel() = default;

QWidget* PtWmSettingsPanel::buildSettings() {
  auto* settings = new QWidget(this);
  auto* column = new QVBoxLayout(settings);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  auto* modes = new QHBoxLayout();
  _textMode = modeHalf(QStringLiteral("文字水印"), settings);
  _imageMode = modeHalf(QStringLiteral("图片水印"), settings);
  modes->addWidget(_textMode);
  modes->addWidget(_imageMode);
  column->addLayout(modes);
  connect(_textMode, &QPushButton::clicked, this, &PtWmSettingsPanel::chooseTextMode);
  connect(_imageMode, &QPushButton::clicked, this, [this] { _controller.setWmType(kImageType); });
  _modeControls = new QStackedWidget(settings);
  // The page order matters: refresh() selects page 0 for text and page 1 for the picture.
  _modeControls->addWidget(buildTextControls(_modeControls));
  _modeControls->addWidget(buildImageControls(_modeControls));
  column->addWidget(_modeControls);
  _opacity = slider(QStringLiteral("不透明度"), 0, 100, {}, _clock, settings);
  column->addWidget(_opacity);
  _angle = slider(QStringLiteral("角度 °"), -180, 180, QStringLiteral("°"), _clock, settings);
  column->addWidget(_angle);
  column->addWidget(buildLayoutRow(settings));
  _anchorRow = new QWidget(settings);
  auto* anchorRow = new QHBoxLayout(_anchorRow);
  anchorRow->setContentsMargins(0, 0, 0, 0);
  anchorRow->addWidget(heading(QStringLiteral("位置"), _anchorRow), 0, Qt::AlignTop);
  // Cell 4, the centre, only lasts until the constructor's refresh() puts in the stored cell.
  _anchor = new WmNineGridAnchor(4, [this](int cell) {
    // refresh() does not disable the picker during an export, so the tap is dropped here.
    if (!_controller.exporting()) _controller.setGridIndex(cell);
  }, _anchorRow);
  anchorRow->addWidget(_anchor);
  anchorRow->addStretch(1);
  column->addWidget(_anchorRow);
  column->addStretch(1);
  return settings;
}

QWidget* PtWmSettingsPanel::buildTextControls(QWidget* parent) {
  auto* controls = new QWidget(parent);
  QVBoxLayout* column = ptBareColumn(controls, 10);
  column->addWidget(heading(QStringLiteral("水印文字"), controls));
  _text = new QLineEdit(_controller.settings().wmText, controls);
  _text->setPlaceholderText(QStringLiteral("输入水印文字"));
  // The box takes no more than the export draws, so what is typed is what every photo shows.
  _text->setMaxLength(WatermarkToolController::kMaxTextLength);
  _text->setFixedHeight(36);
  // The counter has to be created before the first showTextCount(), which writes to it.
  _textCounter = new QLabel(controls);
  // The starting text was set before the connection below, so its count is shown by hand.
  showTextCount(_text->text());
  // textChanged also fires for setText(), so the count follows text set by code. During an export
  // the count still follows the box, but the setting is left alone.
  connect(_text, &QLineEdit::textChanged, this, [this](const QString& text) {
    showTextCount(text);
    if (!_controller.exporting()) _controller.setWmText(text);
  });
  column->addWidget(_text);
  column->addWidget(_textCounter);
  column->addWidget(heading(QStringLiteral("字体颜色"), controls));
  _colour = new QPushButton(QStringLiteral("选择颜色"), controls);
  _colour->setFixedSize(110, 32);
  // A click handler cannot await the dialog, so its task is passed to _tasks.
  connect(_colour, &QPushButton::clicked, this, [this] { _tasks.keep(showTextColorDialog()); });
  column->addWidget(_colour);
  _textScale = slider(QStringLiteral("文字缩放（相对短边）"), 10, 300, QStringLiteral("%"), _clock, controls);
  column->addWidget(_textScale);
  return controls;
}

QWidget* PtWmSettingsPanel::buildImageControls(QWidget* parent) {
  auto* controls = new QWidget(parent);
  QVBoxLayout* column = ptBareColumn(controls, 10);
  _addPicture = new QPushButton(QStringLiteral("+ 添加水印图"), controls);
  _addPicture->setFixedHeight(36);
  _picture = new QLabel(controls);
  _picture->setFixedHeight(kPictureHeight);
  _picture->setAlignment(Qt::AlignCenter);
  _changePicture = new QPushButton(QStringLiteral("更换水印图"), controls);
  _changePicture->setFixedHeight(32);
  // Both buttons start the same picker; refresh() shows the first while no picture is set and the
  // second once there is one.
  const auto pick = [this] { _tasks.keep(_controller.pickWatermarkPng()); };
  connect(_addPicture, &QPushButton::clicked, this, pick);
  connect(_changePicture, &QPushButton::clicked, this, pick);
  column->addWidget(_addPicture);
  column->addWidget(_picture);
  column->addWidget(_changePicture);
  _imageScale = slider(QStringLiteral("大小"), 10, 200, QStringLiteral("%"), _clock, controls);
  column->addWidget(_imageScale);
  return controls;
}

QWidget* PtWmSettingsPanel::buildLayoutRow(QWidget* parent) {
  auto* holder = new QWidget(parent);
  QVBoxLayout* column = ptBareColumn(holder, 6);
  column->addWidget(heading(QStringLiteral("布局"), holder));
  auto* row = new QHBoxLayout();
  // The position in this list is the wmLayout value itself: a click on the third name sets layout
  // 2. Reordering the names would change what each button sets.
  const QStringList names = {QStringLiteral("九宫格"), QStringLiteral("平铺"), QStringLiteral("自定义")};
  for (int layout = 0; layout < names.size(); ++layout) {
    auto* item = new QPushButton(holder);
    // The plain name is kept as the accessible name, and refresh() builds the visible text from it
    // by putting the selection mark in front.
    item->setAccessibleName(names.at(layout));
    item->setFlat(true);
    item->setCursor(Qt::PointingHandCursor);
    connect(item, &QPushButton::clicked, this, [this, layout] { _controller.setWmLayout(layout); });
    _layouts.append(item);
    row->addWidget(item);
  }
  row->addStretch(1);
  column->addLayout(row);
  return holder;
}

QWidget* PtWmSettingsPanel::buildExportControls() {
  auto* controls = new QWidget(this);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(20, 12, 20, 20);
  column->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("导出位置"), controls);
  title->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(title);
  _folder = ptFolderRow(controls);
  // The path and the button beside it open the same folder picker.
  const auto pick = [this] { _tasks.keep(_controller.pickOutputDirectory()); };
  connect(_folder.path, &QPushButton::clicked, this, pick);
  connect(_folder.pick, &QPushButton::clicked, this, pick);
  column->addWidget(_folder.widget);
  const PtProgressBlock block = ptProgressBlock(controls);
  _progressBlock = block.widget;
  _progressLine = block.line;
  _progress = block.bar;
  _status = block.status;
  column->addWidget(_progressBlock);
  _export = ptPrimaryButton(QStringLiteral("导出"), 38, controls);
  connect(_export, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.exportAll()); });
  column->addWidget(_export);
  return controls;
}

void PtWmSettingsPanel::showTextCount(const QString& text) {
  const int limit = WatermarkToolController::kMaxTextLength;
  // size() counts UTF-16 units, as the line edit's maximum length does, so a character outside the
  // basic plane counts as two. With a limit of 20, the twentieth unit shows 20/20 with the notice
  // and the warning colour.
  const bool full = text.size() >= limit;
  const QString count = QStringLiteral("%1/%2").arg(text.size()).arg(limit);
  _textCounter->setText(full ? count + QStringLiteral("，已达上限：水印文字最多 %1 个字").arg(limit) : count);
  _textCounter->setStyleSheet(full ? QStringLiteral("color: #E5A03A;") : QStringLiteral("color: #8A8A8A;"));
}

void PtWmSettingsPanel::chooseTextMode() {
  _controller.setWmType(kTextType);
  // The text is compared after the switch, so the box takes whatever the settings now hold. An
  // equal text is not set again, because setText() would move the cursor to the end and drop the
  // undo history.
  if (_text->text() != _controller.settings().wmText) _text->setText(_controller.settings().wmText);
}

void PtWmSettingsPanel::refreshSliders(bool exporting) {
  // A null tool stands for a running export: every setter below then comes out empty, and
  // showSlider() installs no callback.
  WatermarkToolController* tool = exporting ? nullptr : &_controller;
  // Turns a setter's member pointer into a plain callback; it captures the controller's pointer
  // and not the panel.
  const auto setter = [tool](void (WatermarkToolController::*set)(int)) -> std::function<void(int)> {
    if (!tool) return {};
    return [tool, set](int value) { (tool->*set)(value); };
  };
  const PtWmToolSettings& settings = _controller.settings();
  showSlider(_textScale, settings.fontSizeLogical, setter(&WatermarkToolController::setTextScalePercent));
  showSlider(_imageScale, settings.imageScalePercent, setter(&WatermarkToolController::setImageScalePercent));
  showSlider(_opacity, settings.wmOpacity, setter(&WatermarkToolController::setOpacity));
  // The control shows the angle drawn, which the tiled layout turns further.
  const int layout = settings.wmLayout;
  std::function<void(int)> setAngle;
  // The slider moves in shown degrees and the setting holds stored ones, so the value is converted
  // back with the layout that was current at this refresh. The next refresh replaces the callback
  // along with the layout.
  if (tool) setAngle = [tool, layout](int shown) { tool->setAngleDeg(ptWmStoredAngleDeg(shown, layout)); };
  CustomSliderConfig range = _angle->config();
  range.min = ptWmShownAngleRange(layout).min;
  range.max = ptWmShownAngleRange(layout).max;
  // The range goes in before the value, because showSlider() clamps to the range it finds in the
  // slider: with an old maximum of 180, a shown angle of 200 would be cut to 180.
  _angle->setConfig(range);
  showSlider(_angle, ptWmShownAngleDeg(settings.angleDeg, layout), setAngle);
}

void PtWmSettingsPanel::refresh() {
  // Everything here is read from the controller, so it can run at any time and any number of
  // times. The text box is left out: its content is set when it is built and in chooseTextMode().
  const PtWmToolSettings& settings = _controller.settings();
  const bool exporting = _controller.exporting();
  styleModeHalf(_textMode, settings.wmType == kTextType);
  styleModeHalf(_imageMode, settings.wmType == kImageType);
  _textMode->setEnabled(!exporting);
  _imageMode->setEnabled(!exporting);
  // Any type other than the picture shows the text page.
  _modeControls->setCurrentIndex(settings.wmType == kImageType ? 1 : 0);
  _colour->setIcon(QIcon(swatch(settings.wmTextColor)));
  _colour->setEnabled(!exporting);
  const bool hasPicture = settings.wmImagePath.has_value();
  _addPicture->setVisible(!hasPicture);
  _picture->setVisible(hasPicture);
  _changePicture->setVisible(hasPicture);
  _addPicture->setEnabled(!exporting);
  _changePicture->setEnabled(!exporting);
  // The epoch in the key: a replaced file under the same name shows at once.
  const QString pictureKey = settings.wmImagePath.value_or(QString()) + '#' + QString::number(_controller.wmImageEpoch());
  // Refreshes come with every change of a setting, so the file is decoded only for a new key. The
  // key outlives a removed picture, and so does the label's pixmap; if the same file and epoch
  // come back, it is simply shown again.
  if (hasPicture && pictureKey != _pictureKey) {
    _pictureKey = pictureKey;
    const QPixmap picture(*settings.wmImagePath);
    // A file that cannot be read clears the label. The 40 is the column's left and right margin of
    // 20 each.
    _picture->setPixmap(picture.isNull() ? QPixmap()
                                         : picture.scaled(kWidth - 40, kPictureHeight, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
  }
  refreshSliders(exporting);
  for (int layout = 0; layout < _layouts.size(); ++layout) {
    QPushButton* item = _layouts.at(layout);
    item->setText((settings.wmLayout == layout ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + item->accessibleName());
    item->setEnabled(!exporting);
  }
  _anchorRow->setVisible(settings.wmLayout == kNineGrid);
  // The stored index may lie outside the nine cells; the picker shows the nearest valid one.
  _anchor->setSelected(std::clamp(settings.wmGridIndex, 0, 8));
  _folder.show(_controller.outputDir().value_or(QString()));
  _folder.setEnabled(!exporting);
  _export->setEnabled(!exporting);
  // Starting and ending an export shows or hides the progress block here, even if no progress
  // signal comes.
  refreshProgress();
}

void PtWmSettingsPanel::refreshProgress() {
  _progressBlock->setVisible(_controller.exporting());
  _progressLine->setText(QStringLiteral("导出中 %1/%2").arg(_controller.exportDone()).arg(_controller.exportTotal()));
  _progress->setValue(static_cast<int>(std::lround(_controller.exportPercent())));
  // The status is cut with an ellipsis to the width between the margins, so a long one cannot ask
  // for more room than the panel has.
  _status->setText(_status->fontMetrics().elidedText(_controller.exportStatus(), Qt::ElideRight, kWidth - 40));
}

QCoro::Task<> PtWmSettingsPanel::showTextColorDialog() {
  if (_controller.exporting()) co_return;
  // The panel can be destroyed while the dialog is open, so a guarded pointer is tested after the
  // wait, before any member is used.
  QPointer<PtWmSettingsPanel> self(this);
  // The colour is shared with the picker's handler because the picker is given away to the dialog;
  // the choice can then be read after the wait without touching the picker.
  auto picked = std::make_shared<QColor>(QColor::fromRgba(_controller.settings().wmTextColor));
  auto picker = std::make_unique<QColorDialog>(*picked);
  // A plain widget flag embeds the colour dialog in the confirmation dialog instead of opening a
  // window of its own. It shows no buttons, as the surrounding dialog supplies confirm and cancel.
  picker->setWindowFlags(Qt::Widget);
  picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
  picker->setObjectName(QStringLiteral("wmTextColourPicker"));
  // The picker is also the connection's context, so the handler goes away with it.
  connect(picker.get(), &QColorDialog::currentColorChanged, picker.get(), [picked](const QColor& colour) {
    if (colour.isValid()) *picked = colour;
  });
  const bool confirmed =
      co_await ViewUtilDialogs::askConfirmation(this, colourDialogTitle(), colourDialogOptions(std::move(picker)));
  if (!confirmed || !self) co_return;
  // The picker has no transparency: the colour keeps full alpha.
  QColor opaque = *picked;
  // A stored 0x80FF0000 that is confirmed unchanged is therefore written back as 0xFFFF0000.
  opaque.setAlpha(255);
  _controller.setTextColorArgb(colorToArgb(opaque));
}
