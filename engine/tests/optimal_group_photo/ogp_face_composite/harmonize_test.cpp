// The face colour harmonisation: the per-region shifts on designed label maps, the skin-weighted fallback,
// and what both leave alone.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>

#include "models/load_model.h"
#include "models/registry/model_lifecycle.h"
#include "optimal_group_photo/ogp_face_composite/face_crop_fixture.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"
#include "optimal_group_photo/ogp_face_composite/lab_harmonize.h"
#include "optimal_group_photo/ogp_face_composite/parsing_harmonize.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// Bands of all nine region labels, in list order, then label 0 (background).
const std::vector<uint8_t> kAllRegionBands{1, 2, 3, 4, 5, 10, 11, 12, 13};

// Entry i is the colour of the label at kAllRegionBands[i], so index 5 is label 10 and indices 6,
// 7 and 8 are labels 11, 12 and 13. The three lists must keep the same order.
const std::vector<BandColour> kSourceBands{{200, 150, 120}, {60, 40, 30},  {60, 40, 30},  {240, 240, 235}, {240, 240, 235},
                                           {205, 150, 125}, {90, 30, 35},  {170, 80, 85}, {175, 85, 90}};
// Every band differs from its source counterpart, so each region has a real shift to measure.
const std::vector<BandColour> kReferenceBands{{185, 140, 125}, {50, 35, 30},  {50, 35, 30},  {230, 228, 230}, {230, 228, 230},
                                              {190, 140, 128}, {80, 28, 36},  {160, 76, 90}, {165, 80, 95}};

// The same weight for all pixels, which lets a test put the whole crop just above or below a
// threshold.
MaskPlane512 uniform_mask(float value) { return MaskPlane512(kFaceSpacePixels, value); }

LabD50 lab_of(BandColour c) { return srgb8_to_lab_d50(c.data()); }

void expect_shift(const RegionShift& shift, float dl, float da, float db, const char* what) {
  EXPECT_NEAR(shift.dl, dl, 1e-4f) << what;
  EXPECT_NEAR(shift.da, da, 1e-4f) << what;
  EXPECT_NEAR(shift.db, db, 1e-4f) << what;
}

// Label 10 fills one band of 56 × 512 = 28672 pixels of a single colour, so its mean must be that
// colour's own Lab value. At mask 0.079 no pixel counts, and the mean must then be 0 rather than
// the result of dividing by zero.
TEST(RegionLabStats, MeansOfTheLabelUnderTheMask) {
  const Rgb8Image crop = banded_crop(kSourceBands, {0, 0, 0});
  const auto labels = banded_labels(kAllRegionBands, 0);
  const LabRegionStats nose = region_lab_stats(crop, labels, 10, uniform_mask(1.0f));
  EXPECT_EQ(nose.count, 56u * 512u);
  EXPECT_NEAR(nose.mean_l, lab_of(kSourceBands[5]).l, 1e-3f);
  EXPECT_EQ(region_lab_stats(crop, labels, 10, uniform_mask(0.079f)).count, 0u);
  EXPECT_EQ(region_lab_stats(crop, labels, 10, uniform_mask(0.079f)).mean_l, 0.0f);
}

// A shift is the reference mean minus the source mean, times wl for lightness and wc for both
// colour axes. For label 11, a difference of 10 gives 1.0 in lightness and 1.4 in colour. The two
// band lists must stay close in colour: a product beyond the bounds of 12 and 22 would be clamped
// and no longer match the plain formula here.
TEST(RegionShifts, WeightEveryLabelByItsOwnTable) {
  const Rgb8Image source = banded_crop(kSourceBands, {0, 0, 0});
  const Rgb8Image reference = banded_crop(kReferenceBands, {0, 0, 0});
  const auto labels = banded_labels(kAllRegionBands, 0);
  const auto shifts = region_shifts(source, labels, reference, labels, uniform_mask(1.0f));
  // The background label 0 gets no entry, though rows 504–511 carry it.
  ASSERT_EQ(shifts.size(), 9u);
  struct Weights {
    uint8_t label;
    float wc, wl;
  };
  const std::vector<Weights> table{{1, 0.92f, 0.42f}, {2, 0.86f, 0.36f}, {3, 0.86f, 0.36f},
                                   {4, 0.32f, 0.16f}, {5, 0.32f, 0.16f}, {10, 0.88f, 0.38f},
                                   {11, 0.14f, 0.10f}, {12, 0.80f, 0.34f}, {13, 0.80f, 0.34f}};
  for (size_t i = 0; i < table.size(); ++i) {
    const LabD50 s = lab_of(kSourceBands[i]), r = lab_of(kReferenceBands[i]);
    const Weights& w = table[i];
    expect_shift(shifts.at(w.label), w.wl * (r.l - s.l), w.wc * (r.a - s.a), w.wc * (r.b - s.b),
                 std::to_string(w.label).c_str());
  }
}

// A region missing from the reference borrows another region's mean but keeps its own weights.
// Label 11 borrows from labels 12 and 13 together, label 4 from label 1.
TEST(RegionShifts, MouthFallsBackToTheLipsAndAnAbsentRegionToTheSkin) {
  const Rgb8Image source = banded_crop(kSourceBands, {0, 0, 0});
  const Rgb8Image reference = banded_crop(kReferenceBands, {0, 0, 0});
  const auto source_labels = banded_labels(kAllRegionBands, 0);
  // The base's mouth is closed (no 11) and its eyes too (no 4): those bands are skin-less background.
  const auto reference_labels = banded_labels({1, 2, 3, 0, 5, 10, 0, 12, 13}, 0);
  // The reference crop still has its own colours in the two relabelled bands, so a lookup that
  // ignored the labels would give different shifts and fail.
  const auto shifts = region_shifts(source, source_labels, reference, reference_labels, uniform_mask(1.0f));
  // Indices 7 and 8 are labels 12 and 13; index 6 below is label 11.
  const LabD50 lip_upper = lab_of(kReferenceBands[7]), lip_lower = lab_of(kReferenceBands[8]);
  const LabD50 mouth = lab_of(kSourceBands[6]);
  // The lips' mean is that of two equal-sized bands, with the mouth interior's weights 0.14 and 0.10.
  expect_shift(shifts.at(11), 0.10f * ((lip_upper.l + lip_lower.l) / 2 - mouth.l),
               0.14f * ((lip_upper.a + lip_lower.a) / 2 - mouth.a), 0.14f * ((lip_upper.b + lip_lower.b) / 2 - mouth.b),
               "mouth");
  const LabD50 skin = lab_of(kReferenceBands[0]), eye = lab_of(kSourceBands[3]);
  expect_shift(shifts.at(4), 0.16f * (skin.l - eye.l), 0.32f * (skin.a - eye.a), 0.32f * (skin.b - eye.b), "eye");

  // Without lips and skin in the reference, the mouth has nothing to match and is skipped.
  const auto bare = region_shifts(source, source_labels, reference, banded_labels({0, 2, 3}, 0), uniform_mask(1.0f));
  // Label 1 has nothing left to borrow from either, while label 2 is present on both sides and is
  // still measured.
  EXPECT_FALSE(bare.contains(11));
  EXPECT_FALSE(bare.contains(1));
  EXPECT_TRUE(bare.contains(2));
}

// The crop is compared with itself, so any measured shift is zero. What counts is whether a label
// has an entry: a zero shift is still an entry, a skipped region is not.
TEST(RegionShifts, RegionsNeedTwentyEightMaskedPixels) {
  const Rgb8Image crop = banded_crop(kSourceBands, {0, 0, 0});
  const auto labels = banded_labels(kAllRegionBands, 0);
  EXPECT_TRUE(region_shifts(crop, labels, crop, labels, uniform_mask(0.0799f)).empty());
  // With no region measured the result is empty, which tells the caller that the region path did
  // nothing.
  EXPECT_FALSE(harmonize_by_regions(crop, labels, crop, labels, uniform_mask(0.0799f)));
  // 27 source pixels of label 4 (the rest background): skipped; 28: measured.
  for (const auto& [pixels, measured] : std::vector<std::pair<size_t, bool>>{{27, false}, {28, true}}) {
    std::vector<uint8_t> few(kFaceSpacePixels, 0);
    std::fill_n(few.begin(), pixels, uint8_t{4});
    // The reference keeps its full band of label 4, so the source's pixel count alone decides.
    EXPECT_EQ(region_shifts(crop, few, crop, labels, uniform_mask(1.0f)).contains(4), measured) << pixels;
  }
}

// Two extreme colours are matched in both directions, so every bound is reached from above and
// from below.
TEST(RegionShifts, StayWithinTwelveInLightnessAndTwentyTwoInColour) {
  const auto labels = banded_labels(kAllRegionBands, 0);
  const Rgb8Image dark_green = uniform_crop({0, 90, 0});
  const Rgb8Image bright_magenta = uniform_crop({255, 120, 255});
  for (const auto& [source, reference] : {std::pair{&dark_green, &bright_magenta}, std::pair{&bright_magenta, &dark_green}}) {
    const auto shifts = region_shifts(*source, labels, *reference, labels, uniform_mask(1.0f));
    ASSERT_EQ(shifts.size(), 9u);
    // The loop holds pointers so that the direction can be told by address. From dark green to
    // magenta, lightness and a rise while b falls; the other direction flips all three signs.
    const float sign = source == &dark_green ? 1.0f : -1.0f;
    // Skin (weights 0.42 and 0.92) bites on every bound.
    expect_shift(shifts.at(1), 12.0f * sign, 22.0f * sign, -22.0f * sign, "skin");
    // The remaining labels are only held to the limits, as small weights may never reach them: at
    // 0.10, label 11 would need a lightness difference of 120, more than the 0–100 scale has.
    for (const auto& [label, shift] : shifts) {
      EXPECT_LE(std::abs(shift.dl), 12.0f) << int(label);
      EXPECT_LE(std::abs(shift.da), 22.0f) << int(label);
      EXPECT_LE(std::abs(shift.db), 22.0f) << int(label);
    }
  }
}

// The fallback multiplies the mean difference by 0.32 for lightness and 0.82 for colour, then
// clamps to ±11 and ±20. A difference of 100 gives 32 and 82, so both clamps bite.
TEST(FallbackLabShift, BoundsAndTheNegligibleShift) {
  // With all source means at zero, the shift depends on the reference means alone.
  const LabWeightedStats zero{0, 0, 0, 100};
  struct Case {
    LabWeightedStats reference;
    RegionShift shift;
    bool negligible;
  };
  // The last four cases close in on the negligible limits: 0.9375 × 0.32 = 0.3 with ±0.4 in colour
  // is still negligible, while 1.2 × 0.32 = 0.384 in lightness alone, or 0.6 on a single colour
  // axis, is not. One component over its limit is enough.
  const std::vector<Case> cases{
      {{100, 100, -100, 100}, {11, 20, -20}, false},
      {{-100, -100, 100, 100}, {-11, -20, 20}, false},
      {{0.9375f, 0.4f / 0.82f, -0.4f / 0.82f, 100}, {0.3f, 0.4f, -0.4f}, true},
      {{1.2f, 0, 0, 100}, {0.384f, 0, 0}, false},
      {{0, 0.6f / 0.82f, 0, 100}, {0, 0.6f, 0}, false},
      {{0, 0, -0.6f / 0.82f, 100}, {0, 0, -0.6f}, false},
  };
  for (const Case& c : cases) {
    const RegionShift shift = fallback_lab_shift(zero, c.reference);
    expect_shift(shift, c.shift.dl, c.shift.da, c.shift.db, "fallback");
    EXPECT_EQ(is_negligible_lab_shift(shift), c.negligible) << c.reference.mean_l;
  }
}

TEST(SkinLikeness, PeaksOnMidLightnessSkinChroma) {
  struct Case {
    float l, c, k;
  };
  // One input varies at a time: the first four cases hold lightness at 52 and change chroma, the
  // last two hold chroma at 20 and change lightness. At 80, which is 28 above the centre, the
  // weight has dropped to zero.
  const std::vector<Case> cases{
      {52, 20, 1.0f},                       // centre lightness, chroma in the plateau
      {52, 0, 0.08f},                       // grey
      {52, 48, 0.0f},                       // far too colourful
      {52, 6, 0.35f},                       // low chroma floor
      {80, 20, 0.0f},                       // u = 1
      {10, 20, 0.0f},                       // dark cut
  };
  for (const Case& c : cases) EXPECT_NEAR(skin_likeness(c.l, c.c), c.k, 1e-5f) << c.l << "," << c.c;
}

// Compares exact bytes: when there is nothing to do the source must come back as it is, since even
// a zero shift sent through Lab could round some bytes differently.
TEST(LabHarmonize, ReturnsTheSourceWithoutSkinWeightOrShift) {
  const Rgb8Image source = uniform_crop({200, 150, 120});
  const Rgb8Image reference = uniform_crop({150, 110, 90});
  // Below 0.08 nothing is measured.
  EXPECT_EQ(lab_harmonize(source, reference, uniform_mask(0.079f)).pixels, source.pixels);
  // The same colour on both sides: no shift.
  EXPECT_EQ(lab_harmonize(source, source, uniform_mask(1.0f)).pixels, source.pixels);
  // Black is nowhere skin-like: the reference has no weight.
  EXPECT_EQ(lab_harmonize(source, uniform_crop({0, 0, 0}), uniform_mask(1.0f)).pixels, source.pixels);
}

TEST(LabHarmonize, MovesSkinTowardsTheReferenceAndLeavesUnmaskedPixelsBitIdentical) {
  // The blue band lies in rows 56–111, so both the unmasked rows above it and the sample at row
  // 400 are skin-coloured.
  const Rgb8Image source = banded_crop({{200, 150, 120}, {90, 90, 200}}, {200, 150, 120});
  const Rgb8Image reference = uniform_crop({170, 120, 100});
  MaskPlane512 mask = uniform_mask(1.0f);
  // The first rows are outside the mask (0 and exactly 0.002).
  for (size_t i = 0; i < 512 * 20; ++i) mask[i] = i % 2 == 0 ? 0.0f : 0.002f;
  const Rgb8Image out = lab_harmonize(source, reference, mask);
  // Covers rows 0–19 in full. Pixels at exactly 0.002 must stay as identical as those at 0, so the
  // limit itself counts as outside the mask.
  EXPECT_TRUE(std::equal(out.pixels.begin(), out.pixels.begin() + 512 * 20 * 3, source.pixels.begin()));
  const size_t centre = (size_t{400} * 512 + 256) * 3;
  // Only the direction is checked, because the fallback moves colours part of the way.
  EXPECT_LT(out.pixels[centre], source.pixels[centre]);  // darker, as the reference
}

TEST(RegionHarmonize, LeavesUnmaskedPixelsBitIdenticalAndShiftsEveryRegion) {
  const Rgb8Image source = banded_crop(kSourceBands, {0, 0, 0});
  const Rgb8Image reference = banded_crop(kReferenceBands, {0, 0, 0});
  const auto labels = banded_labels(kAllRegionBands, 0);
  MaskPlane512 mask = uniform_mask(1.0f);
  // Rows 0–7 lie inside the skin band, so they would be shifted if the mask were ignored.
  for (size_t i = 0; i < 512 * 8; ++i) mask[i] = i % 2 == 0 ? 0.0f : 0.002f;
  const auto out = harmonize_by_regions(source, labels, reference, labels, mask);
  ASSERT_TRUE(out);
  EXPECT_TRUE(std::equal(out->pixels.begin(), out->pixels.begin() + 512 * 8 * 3, source.pixels.begin()));
  // Band centres far from their neighbours get the full mean difference; the skin band's red moves to
  // the reference's.
  const size_t skin = (size_t{30} * 512 + 256) * 3;
  // Row 30 is near the middle of the skin band, rows 0–55. Red starts at 200 and must end within 4
  // of 185; the slack is needed because the weights are below 1, yet it still rules out an
  // unchanged 200.
  EXPECT_NEAR(out->pixels[skin], kReferenceBands[0][0], 4);
  EXPECT_NE(out->pixels, source.pixels);
}

TEST(LabShiftPlanes, ClampLightnessBeforeConvertingBack) {
  const Rgb8Image grey = uniform_crop({128, 128, 128});
  // Shifts lightness alone and leaves both colour planes at zero.
  const auto planes_of = [](float l) {
    return LabShiftPlanes{MaskPlane512(kFaceSpacePixels, l), zero_plane_512(), zero_plane_512()};
  };
  // Grey has almost no colour, so lightness clamped to 100 gives white and clamped to 0 gives
  // black.
  EXPECT_EQ(apply_lab_shift_planes(grey, uniform_mask(1.0f), planes_of(1000)).pixels[0], 255);
  EXPECT_EQ(apply_lab_shift_planes(grey, uniform_mask(1.0f), planes_of(-1000)).pixels[0], 0);
}

TEST(ParsingHarmonize, WithoutTheParsingModelIsTheFallback) {
  // Loaded models outlive a single test, so an earlier one in the same process could otherwise
  // leave the parsing model in place.
  clear_basic_and_deferred_models();
  LogCapture log;
  const Rgb8Image source = banded_crop({{200, 150, 120}, {90, 90, 200}}, {200, 150, 120});
  const Rgb8Image reference = uniform_crop({170, 120, 100});
  const MaskPlane512 mask = uniform_mask(1.0f);
  // Byte equality with lab_harmonize, together with the two log checks, shows that the fallback
  // ran and the region path did not.
  EXPECT_EQ(parsing_harmonize(source, reference, mask).pixels, lab_harmonize(source, reference, mask).pixels);
  EXPECT_TRUE(contains(log, "[ogp] BiSeNet 和谐不可用，回退 Lab 低频对齐"));
  EXPECT_FALSE(contains(log, "[ogp] 使用 BiSeNet 分区色彩和谐"));
}

TEST(ParsingHarmonize, RunsTheRegionPathOnTheParsingModelsLabels) {
  clear_basic_and_deferred_models();
  const std::string path =
      (std::filesystem::path(vexilo::test_path("VEXILO_OGP_PARSING_MODELS_DIR")) / "face_parsing.onnx").string();
  // Must succeed before the comparison: without the model, parsing_harmonize would take the
  // fallback path tested above.
  ASSERT_TRUE(load_model_by_id("face_parsing", path, "face_parsing.onnx"));
  LogCapture log;
  // The contract model labels red-dominant pixels 1 and green-dominant ones 2.
  const Rgb8Image source = banded_crop({{90, 200, 90}}, {200, 150, 120});
  const Rgb8Image reference = banded_crop({{80, 180, 95}}, {170, 120, 100});
  const MaskPlane512 mask = uniform_mask(1.0f);
  const Rgb8Image out = parsing_harmonize(source, reference, mask);
  // These are the labels the model should produce for both crops: the first band is green-dominant
  // in each (200 and 180) and gets 2, the rest is red-dominant and gets 1. One map therefore
  // serves as source and reference labels.
  const auto labels = banded_labels({2}, 1);
  const auto expected = harmonize_by_regions(source, labels, reference, labels, mask);
  ASSERT_TRUE(expected);
  EXPECT_EQ(out.pixels, expected->pixels);
  // Makes sure the two paths differ on this input; otherwise the equality above would also hold
  // for the fallback.
  EXPECT_NE(out.pixels, lab_harmonize(source, reference, mask).pixels);
  EXPECT_TRUE(contains(log, "[ogp] 使用 BiSeNet 分区色彩和谐"));
  // Unloads the model so that later tests don't start with it.
  clear_basic_and_deferred_models();
}

}  // namespace
}  // namespace engine::testing
