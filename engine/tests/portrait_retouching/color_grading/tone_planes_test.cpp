// The tone block on its planes: tone-equalizer gains, the curve tables in their order, the luma curve's
// common factor, vibrance and saturation, and the decode, each pixel of the planes the same as the pixel
// finished alone.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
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

// A mix of the finish's steps: the gain's sliders, vibrance, saturation and whether a point curve runs.
struct FinishLook {
  const char* name;
  float shadows, highlights, vibrance, saturation;
  bool curve;
};

RetouchParams finish_params(const FinishLook& look) {
  RetouchParams params;
  params.shadows = look.shadows;
  params.highlights = look.highlights;
  params.vibrance = look.vibrance;
  params.color_saturation = look.saturation;
  if (look.curve) params.curve_rgb_points = {{0.0f, 0.05f}, {0.4f, 0.5f}, {1.0f, 0.95f}};
  return params;
}

// The one-pass finish against the steps run one after another on the planes: the same bits for each mix
// of gain, curves, vibrance and saturation, including levels that come back empty.
TEST(FinishTonePlanes, GivesTheImageOfTheStepsInTurn) {
  const FinishLook cases[] = {
      {"gain only", 0.5f, -0.4f, 0.0f, 0.0f, false},
      {"curves only", 0.0f, 0.0f, 0.0f, 0.0f, true},
      {"gain, curves, vibrance", 0.3f, -0.6f, 0.4f, 0.0f, true},
      {"curves and saturation", 0.0f, 0.0f, 0.0f, -0.5f, true},
      {"sliders too small for levels", 1e-7f, 0.0f, -0.3f, 0.2f, false},
  };
  const WorkingRgb image = testing::noise_image(40, 30, 6);
  for (const FinishLook& c : cases) {
    const RetouchParams params = finish_params(c);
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

// Planes of every length around the runs' size, the vectors' eight and the pool's grain of 4096: each
// pixel of the finished image is the pixel finished with at most six others (planes too short for a vector
// of eight, whose values take the scalar road), for a table of looks, on one thread and on eight.
TEST(FinishTonePlanes, EveryPixelOfTheRunsIsThePixelFinishedAlone) {
  const FinishLook looks[] = {
      {"gain only", 0.5f, -0.4f, 0.0f, 0.0f, false},
      {"gain, curves, vibrance", -0.3f, 0.6f, 0.4f, 0.0f, true},
      {"curves, vibrance and saturation", 0.0f, 0.0f, -0.5f, 0.3f, true},
  };
  for (const std::size_t count : {std::size_t{1}, std::size_t{9}, std::size_t{257}, std::size_t{4099}}) {
    const std::vector<float> r = testing::noise_plane(count, 1, -0.05f, 1.3f);
    const std::vector<float> g = testing::noise_plane(count, 2, -0.05f, 1.3f);
    const std::vector<float> b = testing::noise_plane(count, 3, -0.05f, 1.3f);
    const EncodedPlanes planes{r, g, b, static_cast<uint32_t>(count), 1};
    // Smoothed luminances over the curve's whole range, some exactly where the gain is 1 apart.
    const std::vector<float> smoothed = testing::noise_plane(count, 4, 0.001f, 1.0f);
    for (const FinishLook& look : looks) {
      const RetouchParams params = finish_params(look);
      const ToneEqualizerLevels levels{tone_equalizer_curve(look.shadows, look.highlights), smoothed};
      const bool gain = look.shadows != 0.0f || look.highlights != 0.0f;
      const ToneCurveTables tables = tone_curve_tables(params);
      std::vector<float> expected;
      for (std::size_t first = 0; first < count; first += 7) {
        const auto piece = [&](const std::vector<float>& plane) {
          return std::vector<float>(plane.begin() + first, plane.begin() + std::min(first + 7, count));
        };
        const EncodedPlanes few{piece(r), piece(g), piece(b), static_cast<uint32_t>(piece(r).size()), 1};
        const ToneEqualizerLevels few_levels{levels.curve, piece(smoothed)};
        const WorkingRgb finished =
            finish_tone_planes(few, gain ? &few_levels : nullptr, look.curve ? &tables : nullptr, params);
        expected.insert(expected.end(), finished.data.begin(), finished.data.end());
      }
      for (const int threads : {1, 8}) {
        tbb::task_arena arena(threads);
        const WorkingRgb finished = arena.execute([&] {
          return finish_tone_planes(planes, gain ? &levels : nullptr, look.curve ? &tables : nullptr, params);
        });
        const auto [got, want] = std::mismatch(finished.data.begin(), finished.data.end(), expected.begin());
        EXPECT_EQ(got, finished.data.end()) << look.name << ", " << count << " pixels, first differing value "
                                            << (got - finished.data.begin()) << ", " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace engine
