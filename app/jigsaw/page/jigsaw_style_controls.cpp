/*
 * Shows the look settings held in the controller's state and sends each change back to it. Sliders
 * and swatches call the controller directly and keep no values of their own; refresh() is the way
 * back, from state to widgets. Nothing here connects to the controller's signals, so calling
 * refresh() after a state change is left to the owner. The last swatch opens a picker that applies
 * colours live while its dialog is open.
 */
#include "jigsaw/page/jigsaw_style_controls.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "page/component/common/common_dialog.h"

namespace {

// The position here is the swatch index, and the swatch after the last entry is the custom one.
// Values are ARGB with full alpha.
constexpr std::array<QRgb, 3> kSwatchColours = {0xFFFFFFFF, 0xFF0078D4, 0xFFE81123};
constexpr char kCustomGradient[] =
    "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E81123, stop:0.2 #F7630C, stop:0.4 #FFEB3B, stop:0.6 #00B294, "
    "stop:0.8 #0078D4, stop:1 #744DA9)";

QLabel* rowLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  return label;
}

QString swatchStyle(const QString& fill, bool selected) {
  // The unselected border is transparent rather than absent, so the swatch's fill keeps its size
  // when the selection moves.
  return QStringLiteral("QToolButton { background: %1; border-radius: 2px; border: 1px solid %2; }")
      .arg(fill, selected ? kJigsawAccent.name() : QStringLiteral("transparent"));
}

// The match is exact and includes alpha: 0xFF0078D4 gives 1 even when it came from the picker,
// while the same blue with alpha 0x80 gives 3, the custom swatch.
int swatchIndexOf(const QColor& colour) {
  for (size_t i = 0; i < kSwatchColours.size(); ++i)
    if (colour.rgba() == kSwatchColours[i]) return int(i);
  return 3;
}

}  // namespace

JigsawStyleControls::JigsawStyleControls(JigsawToolController& controller, bool withSliders, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  // Must be installed before any row is added, because both row builders cast layout() to this
  // column.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(15);
  // Without sliders the arrays stay null, which slider() hands on and refresh() skips.
  if (withSliders) {
    addSliderRow(0, QStringLiteral("边框"));
    addSliderRow(1, QStringLiteral("间距"));
    addSliderRow(2, QStringLiteral("阴影"));
  }
  addBackgroundRow();
  refresh();
}

void JigsawStyleControls::addSliderRow(int row, const QString& label) {
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(QStringLiteral("jigsawSlider%1").arg(row));
  slider->setRange(0, 100);
  auto* value = new QLabel(this);
  value->setFixedWidth(28);
  value->setAlignment(Qt::AlignCenter);
  value->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
  line->addWidget(rowLabel(label, this));
  line->addWidget(slider, 1);
  line->addWidget(value);
  line->addWidget(rowLabel(QStringLiteral("%"), this));
  static_cast<QVBoxLayout*>(layout())->addLayout(line);
  _sliders[size_t(row)] = slider;
  _values[size_t(row)] = value;
  // The row numbers fix the meaning of a slider and must match the order of the values array in
  // refresh(). This signal also fires for setValue() from code.
  connect(slider, &QSlider::valueChanged, this, [this, row](int v) {
    if (row == 0) _controller.changeBorderWidth(v);
    else if (row == 1) _controller.changeSpacing(v);
    else _controller.changeShadowBlur(v);
  });
}

void JigsawStyleControls::addBackgroundRow() {
  auto* line = new QHBoxLayout;
  line->setSpacing(15);
  line->addWidget(rowLabel(QStringLiteral("背景"), this));
  for (size_t i = 0; i < _swatches.size(); ++i) {
    auto* swatch = new QToolButton(this);
    swatch->setObjectName(QStringLiteral("jigsawSwatch%1").arg(i));
    swatch->setFixedSize(24, 24);
    swatch->setCursor(Qt::PointingHandCursor);
    line->addWidget(swatch);
    _swatches[i] = swatch;
    if (i < kSwatchColours.size()) {
      connect(swatch, &QToolButton::clicked, this,
              [this, i] { _controller.changeBgColor(QColor::fromRgba(kSwatchColours[i])); });
    } else {
      // The dialog runs as a coroutine whose task is handed to _colourDialogs, so the click
      // handler returns while the dialog is still open.
      connect(swatch, &QToolButton::clicked, this, [this] { _colourDialogs.keep(pickColour()); });
    }
  }
  line->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->addLayout(line);
}

void JigsawStyleControls::refresh() {
  const JigsawToolState& state = _controller.state();
  const std::array<double, 3> values = {state.borderWidth, state.spacing, state.shadowBlur};
  for (size_t i = 0; i < _sliders.size(); ++i) {
    if (!_sliders[i]) continue;
    const int value = int(std::lround(values[i]));
    if (_sliders[i]->value() != value) {
      // The state holds doubles and the slider whole numbers. For a border of 12.6 the slider is
      // set to 13; unblocked, that would call the controller and overwrite 12.6 with 13.
      const QSignalBlocker quiet(_sliders[i]);
      _sliders[i]->setValue(value);
    }
    // Set even when the slider already matches, or a value of 0 would leave the label empty after
    // construction.
    _values[i]->setText(QString::number(value));
  }
  const int selected = swatchIndexOf(state.bgColor);
  for (size_t i = 0; i < _swatches.size(); ++i) {
    // The custom swatch keeps its gradient whatever colour was picked; only its border tells that
    // it is selected.
    const QString fill = i < kSwatchColours.size() ? QColor::fromRgba(kSwatchColours[i]).name() : QString(kCustomGradient);
    _swatches[i]->setStyleSheet(swatchStyle(fill, int(i) == selected));
  }
}

QCoro::Task<> JigsawStyleControls::pickColour() {
  auto picker = std::make_unique<QColorDialog>(_controller.state().bgColor);
  // The colour dialog is a top-level window by default. Plain widget flags, and Qt's own dialog in
  // place of the native one, let it sit inside the body below.
  picker->setWindowFlags(Qt::Widget);
  picker->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
  picker->setObjectName(QStringLiteral("jigsawColourPicker"));
  // With no buttons there is no accept or cancel step: each colour applies as it is chosen, and
  // closing the dialog keeps the last one.
  connect(picker.get(), &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
    if (colour.isValid()) _controller.changeBgColor(colour);
  });
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 20);
  // The column belongs to the body, so adding the picker makes the body its parent and owner; that
  // is why the unique_ptr lets go here.
  column->addWidget(picker.release());
  CommonDialogOptions options;
  options.width = 360;
  options.height = 600;
  options.title = QStringLiteral("选择颜色");
  options.headerColor = QColor::fromRgba(0xFF272729);
  options.draggable = true;
  co_await showCommonDialog(this, std::make_unique<CommonDialog>(std::move(options), std::move(body)));
}
