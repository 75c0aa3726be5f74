/*
 * Holds expression settings as an array whose positions are fixed by one key table, which the JSON
 * form and the access by key both go through. Reading and writing by key look up the position
 * first, and the slider table supplies labels and ranges under the same keys. The crop factor is
 * the exception throughout: it has a default other than the zero of the rest, is kept within its
 * limits, and does not call for the engine's preview. The functions work on copies and share no
 * changing state.
 */
#include "optimal_group_photo/service/ogp_expression_controls.h"

#include <QHashFunctions>

#include <cmath>
#include <optional>

#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "utils/variant_number.h"

namespace {

// The keys in record order.
const std::array<const char*, kOgpExpressionControlCount> kOgpExpressionKeys{
    "rotate_pitch", "rotate_yaw", "rotate_roll", "blink", "eyebrow", "wink_left", "wink_right",
    "pupil_x",      "pupil_y",    "aaa",         "eee",   "woo",     "smile",     "crop_factor"};
constexpr std::size_t kOgpWinkRightIndex = 6;
constexpr double kOgpExpressionDirtyEpsilon = 1e-6;

std::optional<std::size_t> ogpExpressionIndex(const QString& key) {
  for (std::size_t i = 0; i < kOgpExpressionKeys.size(); ++i) {
    if (key == QLatin1String(kOgpExpressionKeys[i])) return i;
  }
  return std::nullopt;
}

bool ogpIsNumber(const QVariant& value) { return variantIsNumber(value); }

// Labels and hints are Chinese text and must be decoded as UTF-8; the keys are plain ASCII, so
// Latin-1 is enough.
OgpExpressionSliderDef ogpSlider(const char* key, const char* label, double min, double max, double step, const char* hint,
                                 double defaultValue = 0) {
  return {QLatin1String(key), QString::fromUtf8(label), min, max, step, QString::fromUtf8(hint), defaultValue};
}

}  // namespace

std::size_t qHash(const OgpExpressionControls& controls, std::size_t seed) {
  return qHashRange(controls.values.begin(), controls.values.end(), seed);
}

// The order here is for display and differs from the value order: crop_factor comes first but is
// value 13, and eyebrow comes before blink. Find a value by its key, not by its slider's position.
std::vector<OgpExpressionSliderGroup> ogpExpressionSliderGroups() {
  return {
      {QString(),
       {ogpSlider("crop_factor", "替换范围", kOgpCropScaleMin, kOgpCropScaleMax, 0.1,
                  "数值越小贴回范围越紧；越大颈肩过渡更自然。", kOgpCropScaleDefault)}},
      {QStringLiteral("头姿"),
       {ogpSlider("rotate_pitch", "抬头低头", -30, 30, 0.5, "负值低头，正值抬头"),
        ogpSlider("rotate_yaw", "左右转头", -30, 30, 0.5, "负值向左，正值向右"),
        ogpSlider("rotate_roll", "歪头", -30, 30, 0.5, "让头部向一侧倾斜")}},
      {QStringLiteral("眉毛"), {ogpSlider("eyebrow", "眉毛", -40, 20, 0.5, "抬高或压低眉毛")}},
      {QStringLiteral("眼睛"),
       {ogpSlider("blink", "眨眼", -20, 20, 0.5, "数值超过 5 时眼睛可能变形"),
        ogpSlider("wink_left", "眯左眼", 0, 25, 0.5, "只闭人物自己的左眼（画面上偏右）"),
        ogpSlider("wink_right", "眯右眼", 0, 25, 0.5, "只闭人物自己的右眼（画面上偏左）")}},
      {QStringLiteral("眼神"),
       {ogpSlider("pupil_x", "眼神左右", -20, 20, 0.5, "眼珠看向左侧或右侧"),
        ogpSlider("pupil_y", "眼神上下", -20, 20, 0.5, "眼珠看上或看下")}},
      {QStringLiteral("嘴部"),
       {ogpSlider("aaa", "张嘴", -30, 120, 1.0, "张大或收拢嘴巴"), ogpSlider("eee", "扁嘴", -20, 20, 0.5, "嘴角向两侧拉开"),
        ogpSlider("woo", "嘟嘴", -20, 20, 0.5, "嘴唇向前嘟起")}},
      {QStringLiteral("笑容"), {ogpSlider("smile", "微笑", -2, 2, 0.01, "负值抿嘴，正值微笑")}},
  };
}

// A function despite its constant-like name; the groups are built anew on each call.
std::vector<OgpExpressionSliderDef> kOgpExpressionEditSliders() {
  std::vector<OgpExpressionSliderDef> sliders;
  for (const OgpExpressionSliderGroup& group : ogpExpressionSliderGroups()) {
    sliders.insert(sliders.end(), group.sliders.begin(), group.sliders.end());
  }
  return sliders;
}

OgpExpressionControls defaultOgpExpressionControls() {
  OgpExpressionControls controls;
  controls.values[kOgpExpressionCropFactorIndex] = kOgpCropScaleDefault;
  return controls;
}

QVariantMap ogpExpressionControlsToJson(const OgpExpressionControls& controls) {
  QVariantMap map;
  for (std::size_t i = 0; i < kOgpExpressionKeys.size(); ++i) map.insert(QLatin1String(kOgpExpressionKeys[i]), controls.values[i]);
  return map;
}

// The first value that is not a number ends the read with an error naming its key, so a partly
// read record is not returned. Values other than the crop factor are taken as stored, even outside
// their slider's range.
std::expected<OgpExpressionControls, QString> ogpExpressionControlsFromJson(const QVariantMap& map) {
  if (map.isEmpty()) return defaultOgpExpressionControls();
  OgpExpressionControls controls;
  for (std::size_t i = 0; i < kOgpExpressionKeys.size(); ++i) {
    QString key = QLatin1String(kOgpExpressionKeys[i]);
    // The older key is read only when wink_right is absent; a wink_right stored as null still
    // counts as present and reads 0.
    if (i == kOgpWinkRightIndex && !map.contains(key)) key = QStringLiteral("wink");
    const QVariant value = map.value(key);
    // An absent or null value leaves this empty, which lets the crop factor take its default while
    // the others become 0.
    std::optional<double> number;
    if (value.isValid() && !value.isNull()) {
      if (!ogpIsNumber(value)) return std::unexpected(QStringLiteral("表情参数 %1 不是数字").arg(key));
      number = value.toDouble();
    }
    controls.values[i] = i == kOgpExpressionCropFactorIndex ? ogpNormalizeCropScale(number) : number.value_or(0);
  }
  return controls;
}

double readExpressionControlValue(const OgpExpressionControls& controls, const QString& key) {
  const std::optional<std::size_t> index = ogpExpressionIndex(key);
  return index ? controls.values[*index] : 0;
}

OgpExpressionControls writeExpressionControlValue(const OgpExpressionControls& controls, const QString& key, double value) {
  OgpExpressionControls copy = controls;
  const std::optional<std::size_t> index = ogpExpressionIndex(key);
  if (!index) return copy;
  // Only the crop factor is limited here; the slider ranges are not applied to the others.
  copy.values[*index] = *index == kOgpExpressionCropFactorIndex ? ogpClampCropScale(value) : value;
  return copy;
}

// Compares through the slider keys, so a setting must have a slider to count. Rounding noise such
// as 0.1 + 0.2 against 0.3 is not a change, while the finest slider step, 0.01, is well above the
// limit. The == operator, by contrast, is exact.
bool ogpExpressionControlsDirty(const OgpExpressionControls& a, const OgpExpressionControls& b) {
  for (const OgpExpressionSliderDef& slider : kOgpExpressionEditSliders()) {
    if (std::abs(readExpressionControlValue(a, slider.key) - readExpressionControlValue(b, slider.key)) >
        kOgpExpressionDirtyEpsilon) {
      return true;
    }
  }
  return false;
}

bool ogpExpressionControlsNeedOnnxPreview(const OgpExpressionControls& controls) {
  // Stops before the crop factor, which works because it is last in the table. The test against 0
  // is exact, so even a tiny leftover value asks for the preview.
  for (std::size_t i = 0; i < kOgpExpressionCropFactorIndex; ++i) {
    if (controls.values[i] != 0) return true;
  }
  return false;
}
