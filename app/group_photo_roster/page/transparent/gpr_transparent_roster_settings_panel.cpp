/*
 * Builds the settings column and turns each user action into a complete new style for the owner.
 * The panel does not change its own _style on an edit: a handler copies it, changes one field and
 * passes the copy to the callback, and the owner answers through showState, which sets _style and
 * all controls. One table describes the sliders, and both their construction and showState index
 * it by GprRosterSlider. Colour picking waits for a dialog, so it runs as coroutines kept in
 * _picking.
 */
#include "group_photo_roster/page/transparent/gpr_transparent_roster_settings_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "group_photo_roster/page/transparent/gpr_font_picker_field.h"
#include "group_photo_roster/page/transparent/gpr_roster_colour_dialog.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/flat_triple_switch.h"

namespace {

// How a slider's value is written beside it; the value stored in the style is not rounded by this.
enum class GprSliderText { whole, oneDecimal, weightStep };

// One slider: the style field it edits, its range, how its value reads, the value it resets to and
// whether it runs both ways from the centre.
struct GprSliderRow {
  const char16_t* label;
  double GprTransparentRosterStyle::* field;
  double min;
  double max;
  GprSliderText text;
  double reset;
  bool centred;
};

// In panel order, as GprRosterSlider counts them.
const std::array<GprSliderRow, kGprRosterSliderCount>& gprSliderRows() {
  using S = GprTransparentRosterStyle;
  // The position is the slider's identity. A row moved without its enumerator would make a slider
  // edit another field, with no error from the compiler.
  static const std::array<GprSliderRow, kGprRosterSliderCount> rows{{
      {u"行间距", &S::rowSpacing, 0, 100, GprSliderText::whole, 0, false},
      {u"列间距", &S::colSpacing, 0, 100, GprSliderText::whole, 0, false},
      {u"字间距", &S::letterSpacing, -8, 24, GprSliderText::oneDecimal, 0, false},
      {u"字体大小", &S::fontSize, 10, 64, GprSliderText::whole, 10, false},
      {u"字重", &S::fontWeight, 100, 900, GprSliderText::weightStep, 100, false},
      {u"阴影模糊", &S::shadowBlur, 0, 32, GprSliderText::oneDecimal, 4, false},
      {u"阴影偏移X", &S::shadowOffsetX, -32, 32, GprSliderText::oneDecimal, 0, true},
      {u"阴影偏移Y", &S::shadowOffsetY, -32, 32, GprSliderText::oneDecimal, 0, true},
      {u"排号字重", &S::rowNumberFontWeight, 100, 900, GprSliderText::weightStep, 100, false},
      {u"排号间距", &S::rowNumberColSpacing, 0, 100, GprSliderText::whole, 0, false},
      {u"内边距", &S::sheetPadding, 0, 120, GprSliderText::whole, 0, false},
  }};
  return rows;
}

// A whole 12.5 reads "13" and a one-decimal 3.14 reads "3.1". A weight is shown as the step the
// names are drawn at, not as the raw slider position.
QString gprSliderDisplay(GprSliderText text, double value) {
  switch (text) {
    case GprSliderText::whole:
      return QString::number(std::llround(value));
    case GprSliderText::oneDecimal:
      return QString::number(value, 'f', 1);
    case GprSliderText::weightStep:
      return QString::number(gprTransparentRosterNameFontWeight(value));
  }
  return {};
}

// Reads a typed number: " 12 " gives 12, while "12px" and an empty input give none. The range is
// not checked here.
std::optional<double> gprSliderTypedValue(const QString& typed) {
  bool ok = false;
  const double value = typed.trimmed().toDouble(&ok);
  // Text such as "inf" or "nan" can parse as a number, hence the finite check.
  return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

QLabel* gprPanelLabel(const QString& text, QWidget* parent, const char* colour = "#e5e5e5") {
  auto* made = new QLabel(text, parent);
  made->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(QLatin1String(colour)));
  return made;
}

QFrame* gprPanelDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40); border: none;"));
  return line;
}

// The outline is light around a dark colour and dark around a light one, so that a black swatch still shows
// on the dark panel.
QString gprSwatchStyle(const QColor& colour) {
  // Lightness runs from 0 to 255 and ignores opacity: black (0) gets the light outline, white
  // (255) the dark one. The fill does carry the alpha, so a translucent shadow colour looks
  // translucent here as well.
  const QString outline = colour.lightness() < 128 ? QStringLiteral("#e6e6e6") : QStringLiteral("#3a3a3a");
  return QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); border: 2px solid %5; border-radius: 4px; }")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha())
      .arg(outline);
}

// Gives a block of rows one widget of its own, so that showState can hide or show them together.
// The layout to fill comes back through `column`.
QWidget* gprGroup(QWidget* parent, QVBoxLayout*& column) {
  auto* group = new QWidget(parent);
  column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  return group;
}

}  // namespace

// Builds every control once, from a default style; the owner has to call showState before the
// values mean anything. Every slider in the table must be added somewhere in here, because
// showState goes through all of _sliders without a null check.
GprTransparentRosterSettingsPanel::GprTransparentRosterSettingsPanel(bool placedFaces, OnEdit onEdit,
                                                                     std::shared_ptr<AppClock> clock, QWidget* parent)
    : QScrollArea(parent), _placed(placedFaces), _onEdit(std::move(onEdit)), _clock(std::move(clock)) {
  setObjectName(QStringLiteral("gprRosterSettingsPanel"));
  setFixedWidth(kWidth);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);
  auto* panel = new QWidget(this);
  panel->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(6);

  // The first five rows of the table, line spacing to font weight, stand at the top in table
  // order.
  for (int i = 0; i <= static_cast<int>(GprRosterSlider::fontWeight); ++i) {
    column->addWidget(_addSlider(static_cast<GprRosterSlider>(i), panel));
  }
  _fontField = new GprFontPickerField(panel);
  connect(_fontField, &GprFontPickerField::changed, this, [this](const QString& family) {
    GprTransparentRosterStyle next = _style;
    next.fontFamily = family;
    // The kind tells the owner that a font has to be loaded for this edit.
    _edit(std::move(next), GprRosterStyleEdit::fontFamily);
  });
  column->addWidget(_fontField);
  _fontError = gprPanelLabel(QString(), panel, "#ff9f0a");
  _fontError->setWordWrap(true);
  _fontError->hide();
  column->addWidget(_fontError);
  _fontColour = _addColourRow(QStringLiteral("字体颜色"), panel);
  // _addColourRow returns the swatch; the row to place in the column is its parent.
  column->addWidget(_fontColour->parentWidget());
  // The task has to be stored, as the picker's dialog outlasts this click.
  connect(_fontColour, &QPushButton::clicked, this, [this] { _picking.push_back(_pickColour(false)); });

  _shadow = _addSwitch(QStringLiteral("字体阴影"), &GprTransparentRosterStyle::shadowEnabled, panel);
  column->addWidget(_shadow);
  QVBoxLayout* shadowColumn = nullptr;
  _shadowGroup = gprGroup(panel, shadowColumn);
  _shadowColour = _addColourRow(QStringLiteral("阴影颜色"), _shadowGroup);
  shadowColumn->addWidget(_shadowColour->parentWidget());
  connect(_shadowColour, &QPushButton::clicked, this, [this] { _picking.push_back(_pickColour(true)); });
  for (GprRosterSlider which : {GprRosterSlider::shadowBlur, GprRosterSlider::shadowOffsetX, GprRosterSlider::shadowOffsetY}) {
    shadowColumn->addWidget(_addSlider(which, _shadowGroup));
  }
  column->addWidget(_shadowGroup);
  column->addWidget(gprPanelDivider(panel));

  _rowNumber = _addSwitch(QStringLiteral("显示排号"), &GprTransparentRosterStyle::showRowNumber, panel);
  // Row numbers need faces with seat rows; without any the switch stays disabled whatever the
  // style says.
  _rowNumber->setEnabled(_placed);
  column->addWidget(_rowNumber);
  QVBoxLayout* rowColumn = nullptr;
  _rowNumberGroup = gprGroup(panel, rowColumn);
  rowColumn->addWidget(gprPanelLabel(QStringLiteral("排号方向"), _rowNumberGroup));
  _direction = new FlatTripleSwitch({QStringLiteral("默认"), QStringLiteral("左起"), QStringLiteral("右起")}, 0, _placed,
                                    true, _rowNumberGroup);
  connect(_direction, &FlatTripleSwitch::cellPressed, this, [this](int index) {
    GprTransparentRosterStyle next = _style;
    // The cells stand in the order of the enum's values, so the index converts directly; the clamp
    // keeps an index outside 0..2 from becoming an invalid direction.
    next.rowNumberDirection = static_cast<GprTransparentRosterRowNumberDirection>(std::clamp(index, 0, 2));
    _edit(std::move(next));
  });
  rowColumn->addWidget(_direction);
  for (GprRosterSlider which : {GprRosterSlider::rowNumberFontWeight, GprRosterSlider::rowNumberColSpacing}) {
    rowColumn->addWidget(_addSlider(which, _rowNumberGroup));
  }
  column->addWidget(_rowNumberGroup);
  column->addWidget(gprPanelDivider(panel));
  column->addWidget(_addSlider(GprRosterSlider::sheetPadding, panel));
  column->addStretch(1);
  // Set last, because a scroll area expects its widget to have its layout by then.
  setWidget(panel);
}

// Tells a colour pick still waiting for its dialog that the panel is gone.
GprTransparentRosterSettingsPanel::~GprTransparentRosterSettingsPanel() { *_alive = false; }

CustomSlider* GprTransparentRosterSettingsPanel::_addSlider(GprRosterSlider which, QWidget* parent) {
  const GprSliderRow& row = gprSliderRows()[static_cast<std::size_t>(which)];
  CustomSliderConfig config;
  config.label = QString::fromUtf16(row.label);
  config.min = row.min;
  config.max = row.max;
  config.bidirectional = row.centred;
  // The slider gets a value inside its range even when the style holds one outside it.
  config.value = std::clamp(_style.*(row.field), row.min, row.max);
  config.defaultValue = row.reset;
  const bool rowLabelSlider = which == GprRosterSlider::rowNumberFontWeight || which == GprRosterSlider::rowNumberColSpacing;
  // Without placed faces the two row label sliders get no change handler, so they cannot edit the
  // style.
  if (_placed || !rowLabelSlider) {
    const auto field = row.field;
    const GprRosterStyleEdit kind =
        which == GprRosterSlider::fontWeight ? GprRosterStyleEdit::fontWeight : GprRosterStyleEdit::other;
    config.onChanged = [this, field, kind](double value) {
      // The style is copied when the slider moves, not when it is built, so edits made since then
      // are kept.
      GprTransparentRosterStyle next = _style;
      next.*field = value;
      _edit(std::move(next), kind);
    };
  }
  const GprSliderText text = row.text;
  config.valueFormatter = [text](double value) { return gprSliderDisplay(text, value); };
  config.valueParser = &gprSliderTypedValue;
  auto* slider = new CustomSlider(std::move(config), _clock, parent);
  _sliders[static_cast<std::size_t>(which)] = slider;
  return slider;
}

QCheckBox* GprTransparentRosterSettingsPanel::_addSwitch(const QString& text, bool GprTransparentRosterStyle::* field,
                                                         QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setStyleSheet(QStringLiteral("QCheckBox { color: #e5e5e5; } QCheckBox:disabled { color: #6b6b6b; }"));
  // clicked comes only from the user, unlike toggled; the setChecked in showState therefore does
  // not come back as an edit.
  connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
    GprTransparentRosterStyle next = _style;
    next.*field = on;
    _edit(std::move(next));
  });
  return box;
}

// Returns the swatch and not the row, since callers connect and restyle the swatch; they reach the
// row through parentWidget().
QPushButton* GprTransparentRosterSettingsPanel::_addColourRow(const QString& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->addWidget(gprPanelLabel(text, row));
  line->addStretch(1);
  auto* swatch = new QPushButton(row);
  swatch->setFixedSize(40, 24);
  swatch->setCursor(Qt::PointingHandCursor);
  line->addWidget(swatch);
  return swatch;
}

QCoro::Task<> GprTransparentRosterSettingsPanel::_pickColour(bool shadow) {
  const std::shared_ptr<bool> alive = _alive;
  // This runs before the new task is stored, so it removes only earlier picks that have finished.
  std::erase_if(_picking, [](const QCoro::Task<>& running) { return running.isReady(); });
  const QColor current = shadow ? _style.shadowColor : _style.fontColor;
  const std::optional<QColor> picked =
      co_await askGprRosterColour(this, current, shadow ? gprShadowColourDialogSpec() : gprFontColourDialogSpec());
  // The flag comes first: isVisible() would read a destroyed panel. A cancelled pick, or a panel
  // hidden in the meantime, changes nothing.
  if (!*alive || !picked || !isVisible()) co_return;
  // Copied after the wait, so edits made while the dialog was open are not undone by the picked
  // colour.
  GprTransparentRosterStyle next = _style;
  (shadow ? next.shadowColor : next.fontColor) = *picked;
  _edit(std::move(next));
}

// The single way out for edits. _style stays as it is until the owner calls showState, so an edit
// the owner ignores has no lasting effect on it.
void GprTransparentRosterSettingsPanel::_edit(GprTransparentRosterStyle next, GprRosterStyleEdit kind) {
  if (_onEdit) _onEdit(std::move(next), kind);
}

void GprTransparentRosterSettingsPanel::showState(const GprRosterSettingsShown& shown) {
  // Set first, since everything below reads it, as do the handlers that copy it for the next edit.
  _style = shown.style;
  for (std::size_t i = 0; i < _sliders.size(); ++i) {
    const GprSliderRow& row = gprSliderRows()[i];
    // Only the display is clamped: a stored font size of 80 shows as 64, while _style keeps 80
    // until the slider is moved.
    _sliders[i]->setValue(std::clamp(_style.*(row.field), row.min, row.max));
  }
  _fontField->setState(shown.fontFamilies, _style.fontFamily, shown.loadingFonts);
  _fontError->setVisible(shown.fontError.has_value());
  _fontError->setText(shown.fontError.value_or(QString()));
  _fontColour->setStyleSheet(gprSwatchStyle(_style.fontColor));
  _shadowColour->setStyleSheet(gprSwatchStyle(_style.shadowColor));
  _shadow->setChecked(_style.shadowEnabled);
  // The shadow's settings are hidden while it is off, but their values stay in the style and
  // return with it.
  _shadowGroup->setVisible(_style.shadowEnabled);
  _rowNumber->setChecked(_style.showRowNumber);
  _rowNumberGroup->setVisible(_style.showRowNumber);
  // The inverse of the cast in the cellPressed handler, so both rely on the same order of cells
  // and enum values.
  _direction->setSelectedIndex(static_cast<int>(_style.rowNumberDirection));
}
