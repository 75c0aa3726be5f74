// Expression controls: reading the stored form with its older key and crop scales, writing values,
// and which changes count and which need the engine's preview.
#include <gtest/gtest.h>

#include <cmath>

#include "optimal_group_photo/service/ogp_expression_controls.h"

namespace {

double ogpTestValue(const OgpExpressionControls& c, const char* key) {
  return readExpressionControlValue(c, QLatin1String(key));
}

TEST(OgpExpressionControlsTest, ReadsTheStoredFormWithItsOlderKeyAndScales) {
  struct Case {
    const char* label;
    QVariantMap map;
    const char* key;
    double expected;
  };
  // A crop_factor of 50 is read as a percentage of the range 1.5 to 2.8: 1.5 + 0.5 * 1.3 = 2.15.
  // 150 would pass the top and ends at 2.8. 10 is still taken as a plain scale and clamped to 2.8;
  // as a percentage it would give 1.63. Two cases check keys that the map leaves out, which must
  // read as their defaults.
  const std::vector<Case> cases{
      {"older key alone", {{"wink", 12}}, "wink_right", 12},
      {"older key alone leaves the left eye", {{"wink", 12}}, "wink_left", 0},
      {"the current key wins", {{"wink", 12}, {"wink_right", 3}}, "wink_right", 3},
      {"blink alone", {{"blink", 5}}, "blink", 5},
      {"blink alone: others 0", {{"blink", 5}}, "smile", 0},
      {"blink alone: default scale", {{"blink", 5}}, "crop_factor", 2.3},
      {"legacy percentage 50", {{"crop_factor", 50}}, "crop_factor", 2.15},
      {"legacy percentage 150", {{"crop_factor", 150}}, "crop_factor", 2.8},
      {"9.5 clamped", {{"crop_factor", 9.5}}, "crop_factor", 2.8},
      {"1.0 clamped", {{"crop_factor", 1.0}}, "crop_factor", 1.5},
      {"10 is not a percentage", {{"crop_factor", 10}}, "crop_factor", 2.8},
      {"an integer widened", {{"aaa", qlonglong{40}}}, "aaa", 40},
  };
  for (const Case& c : cases) {
    const auto controls = ogpExpressionControlsFromJson(c.map);
    ASSERT_TRUE(controls.has_value()) << c.label;
    EXPECT_NEAR(ogpTestValue(*controls, c.key), c.expected, 1e-12) << c.label;
  }
  // An empty map is valid and means all defaults, while one value of the wrong type rejects the
  // whole map instead of falling back for that key.
  EXPECT_EQ(ogpExpressionControlsFromJson({}), defaultOgpExpressionControls());
  EXPECT_FALSE(ogpExpressionControlsFromJson({{"smile", QStringLiteral("big")}}).has_value());
}

TEST(OgpExpressionControlsTest, StoredFormRoundTripsInTableOrder) {
  // Writing returns a changed copy, so each result must be assigned back. 200 is kept as given,
  // 3.5 is clamped to 2.8 on writing, and "wink", accepted when reading the stored form, isn't a
  // key that can be written and read back here.
  OgpExpressionControls controls = defaultOgpExpressionControls();
  controls = writeExpressionControlValue(controls, QStringLiteral("aaa"), 200);
  controls = writeExpressionControlValue(controls, QStringLiteral("crop_factor"), 3.5);
  controls = writeExpressionControlValue(controls, QStringLiteral("wink"), 4);
  EXPECT_EQ(ogpTestValue(controls, "aaa"), 200);
  EXPECT_EQ(ogpTestValue(controls, "crop_factor"), 2.8);
  EXPECT_EQ(ogpTestValue(controls, "wink"), 0);
  // The value 200 must survive this trip too, so reading the stored form must not clamp "aaa".
  EXPECT_EQ(ogpExpressionControlsFromJson(ogpExpressionControlsToJson(controls)), controls);
  EXPECT_EQ(ogpExpressionControlsToJson(controls).size(), 14);
}

TEST(OgpExpressionControlsTest, DirtyAndPreviewRules) {
  const OgpExpressionControls base = defaultOgpExpressionControls();
  struct Case {
    const char* label;
    const char* key;
    double value;
    bool dirty;
    bool preview;
  };
  // The two rules differ on purpose-made values: 5e-7 is too small to count as a change yet still
  // asks for a preview, and a new crop scale counts as a change but asks for none. The last case
  // writes the value pupil_x already has.
  const std::vector<Case> cases{
      {"5e-7 in smile", "smile", 5e-7, false, true},
      {"2e-6 in smile", "smile", 2e-6, true, true},
      {"only the crop scale", "crop_factor", 2.0, true, false},
      {"nothing", "pupil_x", 0, false, false},
  };
  for (const Case& c : cases) {
    const OgpExpressionControls changed = writeExpressionControlValue(base, QLatin1String(c.key), c.value);
    EXPECT_EQ(ogpExpressionControlsDirty(base, changed), c.dirty) << c.label;
    EXPECT_EQ(ogpExpressionControlsNeedOnnxPreview(changed), c.preview) << c.label;
  }
  // Equality follows floating-point rules, so controls holding a NaN differ even from themselves.
  OgpExpressionControls nan = base;
  nan.values[0] = std::nan("");
  EXPECT_NE(nan, nan);
  EXPECT_EQ(qHash(base), qHash(defaultOgpExpressionControls()));
}

TEST(OgpExpressionControlsTest, SliderTableHoldsEveryKeyOnceWithTheReplaceRangeFirst) {
  const std::vector<OgpExpressionSliderGroup> groups = ogpExpressionSliderGroups();
  ASSERT_EQ(groups.size(), 7U);
  EXPECT_TRUE(groups.front().title.isEmpty());
  const std::vector<OgpExpressionSliderDef> sliders = kOgpExpressionEditSliders();
  ASSERT_EQ(sliders.size(), 14U);
  EXPECT_EQ(sliders.front().key, QStringLiteral("crop_factor"));
  EXPECT_EQ(sliders.front().defaultValue, 2.3);
  EXPECT_EQ(sliders.back().label, QStringLiteral("微笑"));
  // The set drops repeats, so 14 keys from 14 sliders proves that none occurs twice. The loop then
  // checks that the stored form knows each one.
  QSet<QString> keys;
  for (const OgpExpressionSliderDef& slider : sliders) keys.insert(slider.key);
  EXPECT_EQ(keys.size(), 14);
  for (const QString& key : keys) EXPECT_TRUE(ogpExpressionControlsToJson(defaultOgpExpressionControls()).contains(key)) << key.toStdString();
}

}  // namespace
