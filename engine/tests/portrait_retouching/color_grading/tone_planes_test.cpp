// The tone block on its planes: tone-equalizer gains, the curve tables in their order, the luma curve's
// common factor, vibrance and saturation, and the decode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_planes.h"

namespace engine {
namespace {

EncodedPlanes planes_of(std::vector<Rgb3f> pixels, uint32_t width) {
  EncodedPlanes p;
  p.width = width;
  p.height = static_cast<uint32_t>(pixels.size() / width);
  for (const Rgb3f& v : pixels) {
    p.r.push_back(v[0]);
    p.g.push_back(v[1]);
    p.b.push_back(v[2]);
  }
  return p;
}

TEST(ToneEqualizerGainOnPlanes, AGainOfExactlyOneKeepsTheValuesBitForBit) {
  ToneEqualizerCurve curve;
  curve.solved = true;
  curve.weights[7] = 1.0f;  // the 0 EV band alone: gain 1 at 0 EV
  EncodedPlanes planes = planes_of({{0.3f, 0.31f, 0.7f}, {0.3f, 0.31f, 0.7f}}, 2);
  apply_tone_equalizer_gain(planes, curve, {2.0f, 1.0f / 256.0f});
  EXPECT_EQ(planes.r[0], 0.3f);
  EXPECT_EQ(planes.g[0], 0.31f);
  EXPECT_EQ(planes.b[0], 0.7f);
  // At −8 EV the same curve is nearly 0: clamped to 0.25 and applied on linear values.
  EXPECT_NEAR(planes.r[1], grading_encode(grading_decode(0.3f) * 0.25f), 1e-6f);
}

TEST(ToneEqualizerGainOnPlanes, AnUnsolvedCurveChangesNothing) {
  ToneEqualizerCurve curve;
  curve.weights.fill(3.0f);
  EncodedPlanes planes = planes_of({{0.3f, 0.31f, 0.7f}}, 1);
  apply_tone_equalizer_gain(planes, curve, {0.01f});
  EXPECT_EQ(planes.r[0], 0.3f);
}

TEST(ShadowsHighlights, ShadowsLiftDarkAreasAndHighlightsPullBrightOnes) {
  // Left half dark, right half bright.
  const uint32_t w = 40;
  const uint32_t h = 20;
  std::vector<Rgb3f> pixels;
  for (uint32_t i = 0; i < w * h; ++i) {
    const float e = (i % w) < w / 2 ? 0.15f : 0.85f;
    pixels.push_back({e, e, e});
  }
  const EncodedPlanes original = planes_of(pixels, w);
  RetouchParams params;
  params.shadows = 1.0f;
  EncodedPlanes lifted = original;
  shadows_highlights(lifted, params);
  EXPECT_GT(lifted.r[10 * w + 2], original.r[10 * w + 2] + 0.05f);
  params.shadows = 0.0f;
  params.highlights = -1.0f;
  EncodedPlanes pulled = original;
  shadows_highlights(pulled, params);
  EXPECT_LT(pulled.r[10 * w + w - 3], original.r[10 * w + w - 3] - 0.05f);
  params.highlights = 0.0000005f;
  EncodedPlanes still = original;
  shadows_highlights(still, params);
  EXPECT_EQ(still.r, original.r);
}

TEST(ToneCurves, TablesAreBuiltOnlyForCurvesThatAreNotTheIdentity) {
  RetouchParams params;
  EXPECT_FALSE(tone_curve_tables(params).rgb.has_value());
  EXPECT_FALSE(tone_curve_tables(params).region.has_value());
  params.curve_shadow_split = 0.4f;  // splits never build a table
  params.curve_darks = 0.000005f;
  EXPECT_FALSE(tone_curve_tables(params).region.has_value());
  params.curve_darks = 0.00001f;
  params.curve_red_points = {{0.0f, 0.1f}, {1.0f, 1.0f}};
  const ToneCurveTables tables = tone_curve_tables(params);
  EXPECT_TRUE(tables.region.has_value());
  EXPECT_TRUE(tables.red.has_value());
  EXPECT_FALSE(tables.green.has_value());
}

TEST(ToneCurves, RegionThenRgbThenChannelCurvesInOrder) {
  ToneCurveTables tables;
  tables.rgb = curve_points_to_lut(CurvePoints{{0.0f, 0.5f}, {1.0f, 1.0f}});   // v → 0.5 + v/2
  tables.red = curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {1.0f, 0.5f}});   // v → v/2
  EncodedPlanes planes = planes_of({{0.2f, 0.2f, 1.4f}}, 1);
  apply_tone_curves(planes, tables);
  EXPECT_NEAR(planes.r[0], 0.3f, 1e-5f) << "rgb first, then red";
  EXPECT_NEAR(planes.g[0], 0.6f, 1e-5f);
  EXPECT_NEAR(planes.b[0], 1.0f, 1e-6f) << "inputs above 1 read the last entry";
}

TEST(ToneCurves, TheLumaCurveScalesTheChannelsByOneFactor) {
  ToneCurveTables tables;
  tables.luma = curve_points_to_lut(CurvePoints{{0.0f, 0.0f}, {0.5f, 0.7f}, {1.0f, 1.0f}});
  EncodedPlanes planes = planes_of({{0.2f, 0.4f, 0.6f}, {0.0f, 0.0f, 0.01f}}, 2);
  apply_tone_curves(planes, tables);
  EXPECT_NEAR(planes.g[0] / planes.r[0], 2.0f, 1e-5f);
  EXPECT_NEAR(planes.b[0] / planes.r[0], 3.0f, 1e-5f);
  EXPECT_GT(planes.r[0], 0.2f);
  // Encoded luminance at or below 1e-6: untouched.
  EXPECT_EQ(planes.b[1], 0.01f);
}

TEST(VibranceSaturation, SaturationMinusOneGivesTheEncodedMeanAsGrey) {
  RetouchParams params;
  params.color_saturation = -1.0f;
  const WorkingRgb out = vibrance_saturation_decode(planes_of({{0.2f, 0.5f, 0.8f}}, 1), params);
  for (float c : out.data) EXPECT_NEAR(c, grading_decode(0.5f), 1e-6f);
}

TEST(VibranceSaturation, VibranceWeighsNearlyNeutralPixelsMost) {
  RetouchParams params;
  params.vibrance = 0.5f;
  const WorkingRgb out = vibrance_saturation_decode(planes_of({{0.5f, 0.6f, 0.7f}}, 1), params);
  const float spread = std::sqrt(0.02f);
  const float k = 1.0f + 0.5f * (1.0f - std::pow(spread, 0.5f));
  EXPECT_NEAR(out.data[0], grading_decode(0.6f - 0.1f * k), 1e-5f);
  EXPECT_NEAR(out.data[1], grading_decode(0.6f), 1e-6f);
  EXPECT_NEAR(out.data[2], grading_decode(0.6f + 0.1f * k), 1e-5f);
}

TEST(VibranceSaturation, NeutralValuesOnlyDecode) {
  const WorkingRgb out = vibrance_saturation_decode(planes_of({{0.2f, 0.5f, 1.3f}, {0, 0, 0}}, 2), RetouchParams{});
  EXPECT_EQ(out.width, 2u);
  EXPECT_EQ(out.height, 1u);
  EXPECT_EQ(out.data[0], grading_decode(0.2f));
  EXPECT_EQ(out.data[2], grading_decode(1.3f));
  EXPECT_EQ(out.data[3], 0.0f);
}

// The one-pass finish against the steps run one after another on the planes: the same bits for each mix
// of gain, curves, vibrance and saturation, including levels that come back empty.
TEST(FinishTonePlanes, GivesTheImageOfTheStepsInTurn) {
  struct Case {
    const char* name;
    float shadows, highlights, vibrance, saturation;
    bool curve;
  };
  const Case cases[] = {
      {"gain only", 0.5f, -0.4f, 0.0f, 0.0f, false},
      {"curves only", 0.0f, 0.0f, 0.0f, 0.0f, true},
      {"gain, curves, vibrance", 0.3f, -0.6f, 0.4f, 0.0f, true},
      {"curves and saturation", 0.0f, 0.0f, 0.0f, -0.5f, true},
      {"sliders too small for levels", 1e-7f, 0.0f, -0.3f, 0.2f, false},
  };
  const WorkingRgb image = testing::noise_image(40, 30, 6);
  for (const Case& c : cases) {
    RetouchParams params;
    params.shadows = c.shadows;
    params.highlights = c.highlights;
    params.vibrance = c.vibrance;
    params.color_saturation = c.saturation;
    if (c.curve) params.curve_rgb_points = {{0.0f, 0.05f}, {0.4f, 0.5f}, {1.0f, 0.95f}};
    const EncodedPlanes planes = tone_pass(image, params, 1.0f);
    EncodedPlanes stepped = planes;
    shadows_highlights(stepped, params);
    const ToneCurveTables tables = tone_curve_tables(params);
    if (c.curve) apply_tone_curves(stepped, tables);
    const WorkingRgb expected = vibrance_saturation_decode(stepped, params);
    const auto levels = shadows_highlights_levels(planes, params);
    EXPECT_EQ(levels.has_value(), c.shadows > 1e-6f || c.highlights != 0.0f) << c.name;
    const WorkingRgb fused =
        finish_tone_planes(planes, levels ? &*levels : nullptr, c.curve ? &tables : nullptr, params);
    EXPECT_EQ(fused.data, expected.data) << c.name;
    EXPECT_NE(fused.data, vibrance_saturation_decode(planes, RetouchParams{}).data) << c.name;
  }
}

}  // namespace
}  // namespace engine
