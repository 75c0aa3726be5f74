/*
 * Edits hue, saturation and luminance for four grading wheels, numbered 1 to 4, plus a blend and a
 * balance value. The free functions map a wheel number to its state fields and build changed
 * copies; the section's widgets go through them for both drawing and editing. Four wheel widgets
 * exist: those at index 1 to 3 keep their own number, while the one at index 0 follows the
 * selected tab. Drags and slider moves are previewed and then committed, whereas a wheel reset is
 * applied at once. The selected tab is the one piece of editing state kept here, and changing it
 * calls refresh().
 */
#include "portrait_retouch/page/pr_color_grading_section.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "portrait_retouch/page/painters/pr_color_wheel_painter.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "portrait_retouch/page/pr_wheel_math.h"

namespace {

// The empty entry at 0 lets wheel numbers index the table directly, and it doubles as the title of
// the three-wheel tab.
const char* const kWheelNames[] = {"", "阴影", "中间调", "高光", "全局"};

QLabel* smallCaption(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  return label;
}

// Hands the chosen wheel's three optional changes to the assign callback, which fills just those
// it wants altered. A number outside 1 to 4 gives back the same state pointer, without a copy.
template <typename Assign>
PrAdjustStatePtr withWheel(const PrAdjustStatePtr& s, int wheel, Assign assign) {
  PrAdjustChanges changes;
  switch (wheel) {
    case 1: assign(changes.cgShadowHue, changes.cgShadowSat, changes.cgShadowLum); break;
    case 2: assign(changes.cgMidtoneHue, changes.cgMidtoneSat, changes.cgMidtoneLum); break;
    case 3: assign(changes.cgHighlightHue, changes.cgHighlightSat, changes.cgHighlightLum); break;
    case 4: assign(changes.cgGlobalHue, changes.cgGlobalSat, changes.cgGlobalLum); break;
    default: return s;
  }
  return s->copyWith(changes);
}

using Field = std::optional<double>;

}  // namespace

// Pointers to members let one piece of code read whichever wheel is asked for. The numbering has
// to match withWheel, or a wheel would show one set of fields and edit another. Tab 0 has no
// single wheel, so it yields nullopt.
std::optional<PrGradingWheelFields> prGradingWheelFields(int wheel) {
  switch (wheel) {
    case 1: return PrGradingWheelFields{&PrAdjustState::cgShadowHue, &PrAdjustState::cgShadowSat, &PrAdjustState::cgShadowLum};
    case 2:
      return PrGradingWheelFields{&PrAdjustState::cgMidtoneHue, &PrAdjustState::cgMidtoneSat, &PrAdjustState::cgMidtoneLum};
    case 3:
      return PrGradingWheelFields{&PrAdjustState::cgHighlightHue, &PrAdjustState::cgHighlightSat,
                                  &PrAdjustState::cgHighlightLum};
    case 4: return PrGradingWheelFields{&PrAdjustState::cgGlobalHue, &PrAdjustState::cgGlobalSat, &PrAdjustState::cgGlobalLum};
    default: return std::nullopt;
  }
}

// Hue and saturation change together because one point on the wheel gives both; luminance is left
// unset in the change.
PrAdjustStatePtr prWithGradingWheel(const PrAdjustStatePtr& s, int wheel, double hue, double saturation) {
  return withWheel(s, wheel, [&](Field& h, Field& sat, Field&) {
    h = hue;
    sat = saturation;
  });
}

PrAdjustStatePtr prWithGradingLuminance(const PrAdjustStatePtr& s, int wheel, double luminance) {
  return withWheel(s, wheel, [&](Field&, Field&, Field& lum) { lum = luminance; });
}

PrAdjustStatePtr prWithGradingWheelReset(const PrAdjustStatePtr& s, int wheel) {
  // Assigns real zeros to all three, which differs from leaving the optionals empty: an empty one
  // requests no change.
  return withWheel(s, wheel, [](Field& h, Field& sat, Field& lum) { h = sat = lum = 0.0; });
}

QString prGradingReadout(int wheel, double hue, double saturation) {
  const QString name = wheel >= 1 && wheel <= 4 ? QString::fromUtf8(kWheelNames[wheel]) : QString();
  return QStringLiteral("%1  H: %2°  S: %3%").arg(name).arg(std::lround(hue)).arg(std::lround(saturation * 100));
}

PrColorGradingSection::PrColorGradingSection(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent), _access(std::move(access)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PrTabRowLook look;
  look.gap = 2;
  look.cornerRadius = 3;
  look.fontPx = 10;
  look.glyphs = {PrTabGlyph::ThreeWheels, PrTabGlyph::Shadows, PrTabGlyph::Midtones, PrTabGlyph::Highlights,
                 PrTabGlyph::Global};
  QStringList titles;
  for (const char* name : kWheelNames) titles.push_back(QString::fromUtf8(name));
  _tabs = new PrTabRow(titles,
                       [this](int tab) {
                         // The tab is stored before refresh(), which picks the visible wheels, the
                         // read-out and the luminance value from it.
                         _tab = tab;
                         refresh();
                       },
                       std::move(look));
  _tabs->setObjectName(QStringLiteral("gradingTabs"));
  layout->addWidget(_tabs);
  layout->addSpacing(12);
  for (int index = 0; index < 4; ++index) {
    const bool compact = index != 0;
    _wheels[static_cast<std::size_t>(index)] = new PrHueWheel(
        [this, index, compact](QPainter& painter, QSizeF size) {
          const auto fields = prGradingWheelFields(wheelShownBy(index));
          // Reached by the large wheel on tab 0, where there are no fields to draw.
          if (!fields) return;
          const PrAdjustState& s = *_access.shown();
          prPaintGradingWheel(painter, size, {s.*fields->hue, s.*fields->saturation, compact});
        },
        compact ? 1000 : 180);
  }
  _threeWheels = new QWidget;
  auto* grid = new QGridLayout(_threeWheels);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  for (int wheel = 1; wheel <= 3; ++wheel) {
    // Wheels 1 to 3 go to columns 0 to 2, each with its caption in the row below.
    PrHueWheel* small = _wheels[static_cast<std::size_t>(wheel)];
    small->setObjectName(QStringLiteral("gradingWheel%1").arg(wheel));
    small->setSquare(true);
    grid->addWidget(small, 0, wheel - 1);
    grid->addWidget(smallCaption(QString::fromUtf8(kWheelNames[wheel])), 1, wheel - 1);
  }
  layout->addWidget(_threeWheels);
  _singleWheel = new QWidget;
  auto* single = new QVBoxLayout(_singleWheel);
  single->setContentsMargins(0, 0, 0, 0);
  single->setSpacing(0);
  _wheels[0]->setObjectName(QStringLiteral("gradingWheel"));
  _wheels[0]->setFixedHeight(180);
  single->addWidget(_wheels[0]);
  single->addSpacing(8);
  _readout = smallCaption({});
  _readout->setObjectName(QStringLiteral("gradingReadout"));
  single->addWidget(_readout);
  PrSliderRow luminance;
  luminance.key = QStringLiteral("cgLuminance");
  luminance.label = QStringLiteral("明度");
  // Reads the tab on each call, so the one slider serves all four wheels. On tab 0 it reports 0,
  // and the setter below returns the state unchanged.
  luminance.get = [this](const PrAdjustState& s) {
    const auto fields = prGradingWheelFields(_tab);
    return fields ? s.*fields->luminance : 0.0;
  };
  luminance.set = [this](const PrAdjustStatePtr& s, double v) { return prWithGradingLuminance(s, _tab, v); };
  PrSliderRow blend = prFieldRow(QStringLiteral("colorGradingBlend"), QStringLiteral("混合"), &PrAdjustState::colorGradingBlend,
                                 &PrAdjustChanges::colorGradingBlend, false, 0.5);
  PrSliderRow balance = prFieldRow(QStringLiteral("colorGradingBalance"), QStringLiteral("平衡"),
                                   &PrAdjustState::colorGradingBalance, &PrAdjustChanges::colorGradingBalance, true, 0);
  // Luminance must stay first. Its slider goes inside the single-wheel box, so it hides with that
  // box, and its turn also adds the box to the outer layout; placed later, the box would land
  // beneath the blend slider.
  for (PrSliderRow& row : std::vector<PrSliderRow>{luminance, blend, balance}) {
    auto* slider = new CustomSlider(CustomSliderConfig{}, clock);
    slider->setObjectName(row.key);
    (row.key == u"cgLuminance" ? single : layout)->addSpacing(16);
    (row.key == u"cgLuminance" ? single : layout)->addWidget(slider);
    if (row.key == u"cgLuminance") layout->addWidget(_singleWheel);
    // Comes after the key comparisons because the move empties the row.
    _sliders.push_back({std::make_shared<const PrSliderRow>(std::move(row)), slider});
  }
  refresh();
}

// The callbacks are, in order, for dragging, for the end of a drag and for a reset. wheelShownBy()
// is evaluated when a gesture happens, so index 0 edits wheel 3 if tab 3 is selected by then.
// While disabled, all are left empty.
PrHueWheelCallbacks PrColorGradingSection::wheelCallbacks(int index) {
  if (_access.disabled()) return {};
  return {[this, index](QPointF position, double side) {
            const PrWheelPick pick = prGradingWheelPickAt(position, side);
            _access.protocol->preview(prWithGradingWheel(_access.shown(), wheelShownBy(index), pick.hue, pick.saturation));
          },
          [this] { _access.protocol->commitPending(); },
          [this, index] { _access.protocol->applyImmediate(prWithGradingWheelReset(_access.shown(), wheelShownBy(index))); }};
}

// Brings every child into line with the shown state and the selected tab. Callbacks are set again
// on each pass so that a change of the disabled flag takes effect.
void PrColorGradingSection::refresh() {
  const PrAdjustState& s = *_access.shown();
  _tabs->setSelected(_tab);
  _threeWheels->setVisible(_tab == 0);
  _singleWheel->setVisible(_tab != 0);
  for (int index = 0; index < 4; ++index) {
    _wheels[static_cast<std::size_t>(index)]->setCallbacks(wheelCallbacks(index));
    _wheels[static_cast<std::size_t>(index)]->update();
  }
  // On tab 0 the label keeps its previous text, which is not seen because its container is hidden.
  if (const auto fields = prGradingWheelFields(_tab)) _readout->setText(prGradingReadout(_tab, s.*fields->hue, s.*fields->saturation));
  const PrRowMoved moved = [this](const PrSliderRow& row, double v) {
    _access.protocol->preview(row.set(_access.shown(), v));
  };
  for (const PrSliderBinding& binding : _sliders)
    prRefreshBinding(binding, s, _access.disabled(), moved, [this] { _access.protocol->commitPending(); });
}
