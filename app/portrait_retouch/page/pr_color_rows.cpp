/*
 * Describes the colour panel's sliders as data: each function returns groups of rows, and each row
 * carries its key, label, default and the means to read and change one value. Most rows come from
 * a macro that ties them to a single state field, and helpers then add track colours or a
 * condition that makes the row inert. The HSL rows differ in that they choose their field through
 * a tab callback whenever they are used. Apart from the fixed colour tables, nothing is kept
 * between calls, and no widgets are made here.
 */
#include "portrait_retouch/page/pr_color_rows.h"

#include <array>

// The key is the field's own spelling, so renaming a state field also changes the key of its row.
#define PR_ROW(field, label, bidirectional, def) \
  prFieldRow(QStringLiteral(#field), QStringLiteral(label), &PrAdjustState::field, &PrAdjustChanges::field, \
             bidirectional, def)

namespace {

// Has to be defined before the two lists below, which copy it while the file's globals are
// initialised in order.
const QColor kGrey(0x80, 0x80, 0x80);
const QList<QColor> kTemperature{QColor(0x2C2C88), kGrey, QColor(0xB7B760)};
const QList<QColor> kTint{QColor(0x4B853D), kGrey, QColor(0x723778)};

// The master value is checked against each state passed in, not once at creation. Only an exact 0
// makes the row inert, so a two-way master at -0.2 still leaves it active.
PrSliderRow inertWhileZero(PrSliderRow row, double PrAdjustState::*master) {
  row.inertWhen = [master](const PrAdjustState& s) { return s.*master == 0; };
  return row;
}

QString twoDecimals(double v) { return QString::number(v, 'f', 2); }
QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

// One colour's row for all three tabs. Every array is ordered hue, saturation, luminance, so a
// single tab index selects the matching getter, change and gradient.
struct HslColour {
  const char* label;
  std::array<double PrAdjustState::*, 3> fields;
  std::array<std::optional<double> PrAdjustChanges::*, 3> changes;
  std::array<QList<QColor>, 3> gradients;
};

// Expands to two braced lists, filling both fields and changes: Red yields hslRedHue, hslRedSat
// and hslRedLum from each struct.
#define PR_HSL(name) \
  {&PrAdjustState::hsl##name##Hue, &PrAdjustState::hsl##name##Sat, &PrAdjustState::hsl##name##Lum}, { \
    &PrAdjustChanges::hsl##name##Hue, &PrAdjustChanges::hsl##name##Sat, &PrAdjustChanges::hsl##name##Lum \
  }

// Built once on first use and never altered afterwards, which matters because the HSL rows keep
// references to its entries. The bare hex numbers convert to opaque QColor values, so they need no
// alpha part.
const std::vector<HslColour>& hslColours() {
  static const std::vector<HslColour> colours{
      {"红色", PR_HSL(Red), {{{0xCC44AA, 0xFF4444, 0xFF8844}, {kGrey, 0xFF4444}, {0x330000, 0xFF4444, 0xFFBBBB}}}},
      {"橙色", PR_HSL(Orange), {{{0xFF4444, 0xFF8844, 0xFFDD44}, {kGrey, 0xFF8844}, {0x331100, 0xFF8844, 0xFFDDBB}}}},
      {"黄色", PR_HSL(Yellow), {{{0xFF8844, 0xFFDD44, 0x66CC44}, {kGrey, 0xFFDD44}, {0x332200, 0xFFDD44, 0xFFFFBB}}}},
      {"绿色", PR_HSL(Green), {{{0xFFDD44, 0x44CC44, 0x44CCBB}, {kGrey, 0x44CC44}, {0x003300, 0x44CC44, 0xBBFFBB}}}},
      {"浅绿色", PR_HSL(Aqua), {{{0x44CC44, 0x44CCCC, 0x4488FF}, {kGrey, 0x44CCCC}, {0x003333, 0x44CCCC, 0xBBFFFF}}}},
      {"蓝色", PR_HSL(Blue), {{{0x44CCCC, 0x4488FF, 0x8844FF}, {kGrey, 0x4488FF}, {0x001133, 0x4488FF, 0xBBDDFF}}}},
      {"紫色", PR_HSL(Purple), {{{0x4488FF, 0x8844FF, 0xCC44AA}, {kGrey, 0x8844FF}, {0x110033, 0x8844FF, 0xDDBBFF}}}},
      {"洋红色", PR_HSL(Magenta), {{{0x8844FF, 0xCC44AA, 0xFF4444}, {kGrey, 0xCC44AA}, {0x330022, 0xCC44AA, 0xFFBBEE}}}},
  };
  return colours;
}

}  // namespace

std::vector<PrRowGroup> prWhiteBalanceRows() {
  return {{{}, false,
           {withGradient(PR_ROW(globalTemperature, "色温", true, 0), kTemperature),
            withGradient(PR_ROW(globalTint, "色调", true, 0), kTint)}}};
}

std::vector<PrRowGroup> prToneRows() {
  PrSliderRow exposure = PR_ROW(exposure, "曝光", true, 0);
  // Exposure is shown in its own units from -5 to 5, so range, formatter and parser are replaced
  // together; 1.5 is displayed as 1.50.
  exposure.range = SliderRange{-5, 5, true};
  exposure.formatter = twoDecimals;
  exposure.parser = prParseUnscaled;
  return {{{}, false,
           {exposure, PR_ROW(contrast, "对比度", true, 0), PR_ROW(colorBrightness, "亮度", true, 0),
            PR_ROW(highlights, "高光", true, 0), PR_ROW(shadows, "阴影", true, 0), PR_ROW(whites, "白色", true, 0),
            PR_ROW(blacks, "黑色", true, 0), PR_ROW(clarity, "清晰度", true, 0), PR_ROW(dehaze, "祛雾", true, 0),
            PR_ROW(vibrance, "鲜艳度", true, 0), PR_ROW(colorSaturation, "饱和度", true, 0)}}};
}

// The callback must return 0, 1 or 2, since it indexes three-element arrays. It is copied into
// each row and must remain callable for as long as the rows are in use.
std::vector<PrRowGroup> prHslRows(std::function<int()> tab) {
  PrRowGroup group{{}, false, {}};
  for (std::size_t i = 0; i < hslColours().size(); ++i) {
    const HslColour& colour = hslColours()[i];
    PrSliderRow row;
    // Keys run from hsl0 to hsl7 by position, so reordering the colours gives them different keys.
    row.key = QStringLiteral("hsl%1").arg(i);
    row.label = QString::fromUtf8(colour.label);
    // Holding the colour by reference is valid after the loop because it points into the static
    // table. With tab 1, the first row reads hslRedSat.
    row.get = [&colour, tab](const PrAdjustState& s) { return s.*colour.fields[static_cast<std::size_t>(tab())]; };
    row.set = [&colour, tab](const PrAdjustStatePtr& s, double v) {
      PrAdjustChanges changes;
      changes.*colour.changes[static_cast<std::size_t>(tab())] = v;
      return s->copyWith(changes);
    };
    // The colours depend on the tab alone, so a tab change calls for a repaint even when the state
    // is the same.
    row.gradient = [&colour, tab](const PrAdjustState&) { return colour.gradients[static_cast<std::size_t>(tab())]; };
    group.rows.push_back(std::move(row));
  }
  return {group};
}

// Each box opens with a strength slider, and the rows after it are inert while that strength is 0.
std::vector<PrRowGroup> prDetailRows() {
  PrSliderRow radius = inertWhileZero(PR_ROW(sharpenRadius, "半径", false, 1.0), &PrAdjustState::sharpenAmount);
  radius.range = SliderRange{0.5, 3, false};
  radius.formatter = oneDecimal;
  radius.parser = prParseUnscaled;
  // Three rows share one label, so their keys are what tells them apart. The locals may carry the
  // field names because the macro qualifies its members with the struct.
  PrSliderRow sharpenDetail = PR_ROW(sharpenDetail, "细节", false, 0.25);
  PrSliderRow nrDetail = PR_ROW(nrDetail, "细节", false, 0.5);
  PrSliderRow cnrDetail = PR_ROW(cnrDetail, "细节", false, 0.5);
  return {
      {{}, true,
       {PR_ROW(sharpenAmount, "锐化", false, 0), radius,
        inertWhileZero(sharpenDetail, &PrAdjustState::sharpenAmount)}},
      {{}, true,
       {PR_ROW(noiseReduction, "噪点消除", false, 0), inertWhileZero(nrDetail, &PrAdjustState::noiseReduction),
        inertWhileZero(PR_ROW(nrContrast, "对比度", true, 0), &PrAdjustState::noiseReduction)}},
      {{}, true,
       {PR_ROW(colorNoiseReduction, "减少杂色", false, 0),
        inertWhileZero(cnrDetail, &PrAdjustState::colorNoiseReduction),
        inertWhileZero(PR_ROW(cnrSmoothness, "平滑度", false, 0.5), &PrAdjustState::colorNoiseReduction)}},
  };
}

std::vector<PrRowGroup> prGrainRows() { return {{{}, false, {PR_ROW(grainAmount, "颗粒效果", false, 0)}}}; }

// The first group must stay first, as the panel adds its switch there. The vignette midpoint is
// inert at a vignette of exactly 0 and active for either sign.
std::vector<PrRowGroup> prLensRows() {
  return {
      {{}, true, {PR_ROW(lensDistortion, "畸变矫正", true, 0)}},
      {QStringLiteral("去边"), true,
       {PR_ROW(lensDefringePurple, "紫色边缘", false, 0), PR_ROW(lensDefringeGreen, "绿色边缘", false, 0)}},
      {{}, true,
       {PR_ROW(lensVignette, "暗角调节", true, 0),
        inertWhileZero(PR_ROW(lensVignetteMidpoint, "中点调节", false, 0.5), &PrAdjustState::lensVignette)}},
  };
}

// These gradients are constant and do not follow the slider values; the shadow tint shares its
// colours with the white balance tint.
std::vector<PrRowGroup> prCalibrationRows() {
  return {
      {{}, false, {withGradient(PR_ROW(calibShadowTint, "阴影色调", true, 0), kTint)}},
      {QStringLiteral("红原色"), false,
       {withGradient(PR_ROW(calibRedHue, "色相", true, 0), {0xCC44AA, 0xFF4444, 0xFF8844}),
        withGradient(PR_ROW(calibRedSat, "饱和度", true, 0), {kGrey, 0xFF4444})}},
      {QStringLiteral("绿原色"), false,
       {withGradient(PR_ROW(calibGreenHue, "色相", true, 0), {0xFFDD44, 0x44CC44, 0x44CCCC}),
        withGradient(PR_ROW(calibGreenSat, "饱和度", true, 0), {kGrey, 0x44CC44})}},
      {QStringLiteral("蓝原色"), false,
       {withGradient(PR_ROW(calibBlueHue, "色相", true, 0), {0x44CCCC, 0x4488FF, 0x8844FF}),
        withGradient(PR_ROW(calibBlueSat, "饱和度", true, 0), {kGrey, 0x4488FF})}},
  };
}
