/*
 * Builds a hue wheel, a text line and five sliders, and keeps them in step with the state the
 * panel shows. Each slider is described by a row that knows how to read its value from a state and
 * how to make a changed copy. A gesture copies the currently shown state with one value altered,
 * previews it through the protocol, and commits when the gesture ends. No setting is stored here:
 * refresh() reads everything again and must run after the shown state or the disabled flag
 * changes.
 */
#include "portrait_retouch/page/pr_color_editor_section.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "portrait_retouch/page/painters/pr_color_wheel_painter.h"
#include "portrait_retouch/page/pr_hue_wheel.h"
#include "portrait_retouch/page/pr_wheel_math.h"

// One name supplies the row's key, the value to read and the change to write, so the field must be
// spelled alike in PrAdjustState and PrAdjustChanges.
#define PR_CE_ROW(field, label, bidirectional, def) \
  prFieldRow(QStringLiteral(#field), QStringLiteral(label), &PrAdjustState::field, &PrAdjustChanges::field, \
             bidirectional, def)

namespace {

// fmod keeps the sign of its input, so negative hues need a full turn added: -20 becomes 340,
// while 370 becomes 10.
double wrapHue(double hue) {
  const double h = std::fmod(hue, 360.0);
  return h < 0 ? h + 360 : h;
}

std::vector<PrSliderRow> editorRows() {
  // Written by hand because the state holds degrees while the slider works in fractions of 180:
  // the default 1/6 stands for 30 degrees, and 0.25 is stored as 45.
  PrSliderRow range;
  range.key = QStringLiteral("ceHueRange");
  range.label = QStringLiteral("范围");
  range.bidirectional = false;
  range.defaultValue = 1.0 / 6.0;
  range.get = [](const PrAdjustState& s) { return s.ceHueRange / 180; };
  range.set = [](const PrAdjustStatePtr& s, double v) {
    PrAdjustChanges changes;
    changes.ceHueRange = v * 180;
    return s->copyWith(changes);
  };
  PrSliderRow hue = PR_CE_ROW(ceHueShift, "色相", true, 0);
  // The track is coloured from the band's centre, so it changes as the wheel moves. A centre of 10
  // gives stops at 340, 10 and 40, which is why the outer two are wrapped.
  hue.gradient = [](const PrAdjustState& s) {
    return QList<QColor>{prHueToColor(wrapHue(s.ceHueCenter - 30)), prHueToColor(s.ceHueCenter),
                         prHueToColor(wrapHue(s.ceHueCenter + 30))};
  };
  PrSliderRow saturation = PR_CE_ROW(ceSatShift, "饱和度", true, 0);
  saturation.gradient = [](const PrAdjustState& s) {
    return QList<QColor>{QColor(128, 128, 128), prHueToColor(s.ceHueCenter)};
  };
  PrSliderRow lightness = PR_CE_ROW(ceLumShift, "明度", true, 0);
  lightness.gradient = [](const PrAdjustState& s) {
    return QList<QColor>{Qt::black, prHueToColor(s.ceHueCenter), Qt::white};
  };
  return {range, PR_CE_ROW(ceSmoothness, "平滑", false, 0.5), hue, saturation, lightness};
}

}  // namespace

QString prColorEditorReadout(double hueCenter, double hueRange) {
  return QStringLiteral("H: %1°  范围: ±%2°").arg(std::lround(hueCenter)).arg(std::lround(hueRange));
}

PrColorEditorSection::PrColorEditorSection(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _access(std::move(access)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  _wheel = new PrHueWheel(
      [this](QPainter& painter, QSizeF size) {
        const PrAdjustState& s = *_access.shown();
        prPaintColorEditorWheel(painter, size, {s.ceHueCenter, s.ceHueRange, s.ceSmoothness});
      },
      180);
  _wheel->setObjectName(QStringLiteral("colorEditorWheel"));
  _wheel->setFixedHeight(180);
  layout->addWidget(_wheel);
  _readout = new QLabel;
  _readout->setAlignment(Qt::AlignCenter);
  _readout->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  layout->addWidget(_readout);
  for (PrSliderRow& row : editorRows()) {
    auto* slider = new CustomSlider(CustomSliderConfig{}, clock);
    slider->setObjectName(row.key);
    layout->addWidget(slider);
    // The row is moved away here, so its key has to be read for the object name first.
    _sliders.push_back({std::make_shared<const PrSliderRow>(std::move(row)), slider});
  }
  // Runs last because it dereferences the wheel, the read-out and the sliders built above.
  refresh();
}

void PrColorEditorSection::refresh() {
  const PrAdjustState& s = *_access.shown();
  const bool disabled = _access.disabled();
  PrHueWheelCallbacks wheel;
  // While editing is disabled the wheel receives empty callbacks, which also replace those of an
  // earlier refresh.
  if (!disabled) {
    wheel.onPan = [this](QPointF position, double side) {
      PrAdjustChanges changes;
      changes.ceHueCenter = prWheelHueAt(position, side);
      // Starts from the state shown at the time of the event, not the one seen by this refresh, so
      // changes made in between are kept.
      _access.protocol->preview(_access.shown()->copyWith(changes));
    };
    wheel.onPanEnd = [this] { _access.protocol->commitPending(); };
  }
  _wheel->setCallbacks(std::move(wheel));
  _wheel->update();
  _readout->setText(prColorEditorReadout(s.ceHueCenter, s.ceHueRange));
  const PrRowMoved moved = [this](const PrSliderRow& row, double v) {
    _access.protocol->preview(row.set(_access.shown(), v));
  };
  for (const PrSliderBinding& binding : _sliders)
    prRefreshBinding(binding, s, disabled, moved, [this] { _access.protocol->commitPending(); });
}
