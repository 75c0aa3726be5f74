// The arithmetic of the expression sliders and of the smart replace's keypoints and weights: offsets per
// slider, head angles, the neutral test, the cache-key texts, the driving keypoints and the weight rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "live_portrait/expression_offsets.h"
#include "live_portrait/fuse_weights.h"
#include "live_portrait/lp_driving_keypoints.h"
#include "live_portrait/lp_keypoints.h"
#include "optimal_group_photo/smart_replace_bridge.h"

namespace engine::testing {
namespace {

// NaN compares unequal to everything, itself included, so plain range checks let it through; the
// tests below feed it in to pin down the reply for each value.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The offsets are one flat array with three floats per keypoint: keypoint 15, axis 0 is index 45.
// at() throws on an array that is too short, so the test fails instead of reading past the end.
float offset_at(const LpArray& d, size_t keypoint, size_t axis) { return d.values.at(3 * keypoint + axis); }

// The non-zero entries of the offsets, as "keypoint axis".
std::vector<std::string> moved_entries(const LpArray& d) {
  // Entries come out in index order, keypoint first and then axis, so the expected lists must be
  // sorted the same way: index 45 gives "15x", index 46 "15y".
  std::vector<std::string> moved;
  for (size_t i = 0; i < d.values.size(); ++i) {
    // -0.0f equals 0.0f here and does not count as moved, while a NaN would be listed.
    if (d.values[i] != 0.0f) moved.push_back(std::to_string(i / 3) + "xyz"[i % 3]);
  }
  return moved;
}

// The pupil on the side of the movement gets the larger weight: +10 gives keypoint 11 0.0007 per
// unit and keypoint 15 0.001, and -10 exchanges the two.
TEST(ExpressionOffsets, PupilXSwapsItsWeightsBySign) {
  ExpressionControls right;
  right.pupil_x = 10;
  const LpArray r = expression_offsets(right);
  EXPECT_NEAR(offset_at(r, 11, 0), 0.007f, 1e-7f);
  EXPECT_NEAR(offset_at(r, 15, 0), 0.01f, 1e-7f);
  ExpressionControls left;
  left.pupil_x = -10;
  const LpArray l = expression_offsets(left);
  EXPECT_NEAR(offset_at(l, 11, 0), -0.01f, 1e-7f);
  EXPECT_NEAR(offset_at(l, 15, 0), -0.007f, 1e-7f);
  // Comparing the whole list also proves that no other keypoint moved, which the single checks
  // above cannot show.
  EXPECT_EQ(moved_entries(l), (std::vector<std::string>{"11x", "15x"}));
}

TEST(ExpressionOffsets, EyebrowZeroAddsNothingAndBelowZeroUsesItsOwnRule) {
  // Both signs of zero are tried because the slider changes its rule with the sign, and -0.0f must
  // not bring in any offset.
  for (float zero : {0.0f, -0.0f}) {
    ExpressionControls c;
    c.eyebrow = zero;
    EXPECT_TRUE(moved_entries(expression_offsets(c)).empty()) << zero;
  }
  ExpressionControls down;
  down.eyebrow = -10;
  const LpArray d = expression_offsets(down);
  // Below zero the two keypoints move on both axes and in opposite directions: at -10, x changes
  // by 0.001 per unit and y by 0.0003. Above zero, as the last check shows, only y moves.
  EXPECT_NEAR(offset_at(d, 1, 0), 0.01f, 1e-7f);
  EXPECT_NEAR(offset_at(d, 2, 0), -0.01f, 1e-7f);
  EXPECT_NEAR(offset_at(d, 1, 1), -0.003f, 1e-7f);
  EXPECT_NEAR(offset_at(d, 2, 1), 0.003f, 1e-7f);
  ExpressionControls up;
  up.eyebrow = 10;
  EXPECT_EQ(moved_entries(expression_offsets(up)), (std::vector<std::string>{"1y", "2y"}));
}

TEST(ExpressionOffsets, BlinkCancelledByPupilYLeavesOnlyThePupilOffsets) {
  ExpressionControls c;
  // These values are chosen to cancel, in keeping with half of pupil_y being taken from the blink:
  // 4 - 8 / 2 = 0. Any remainder would add eyelid entries to the list, which must hold only the
  // pupils' own y, -0.001 per unit.
  c.blink = 4;
  c.pupil_y = 8;
  const LpArray d = expression_offsets(c);
  EXPECT_EQ(moved_entries(d), (std::vector<std::string>{"11y", "15y"}));
  EXPECT_NEAR(offset_at(d, 11, 1), -0.008f, 1e-7f);
  EXPECT_NEAR(offset_at(d, 15, 1), -0.008f, 1e-7f);
}

TEST(ExpressionOffsets, MouthShapesAndWinksMoveTheirKeypoints) {
  struct Case {
    // A pointer to member lets one loop body set a different slider for each row.
    float ExpressionControls::*control;
    std::vector<std::string> moved;
  };
  // Each row names the full set of entries that one slider may touch, so an extra keypoint fails
  // the test just as a missing one does.
  for (const Case& c : {Case{&ExpressionControls::smile, {"3y", "7y", "13y", "14y", "16y", "17y", "17z", "20y"}},
                        Case{&ExpressionControls::aaa, {"17y", "19y", "19z"}},
                        Case{&ExpressionControls::eee, {"14y", "20y", "20z"}},
                        Case{&ExpressionControls::woo, {"3y", "7y", "14y", "17z"}},
                        Case{&ExpressionControls::wink_right, {"3y", "11y", "13y", "17x", "17y"}},
                        Case{&ExpressionControls::wink_left, {"7y", "15y", "16y", "17x", "17y"}}}) {
    // Fresh controls on each pass keep the sliders apart; a value left from the previous row would
    // add its entries to this one.
    ExpressionControls controls;
    controls.*(c.control) = 1;
    EXPECT_EQ(moved_entries(expression_offsets(controls)), c.moved);
  }
  ExpressionControls smile;
  smile.smile = 2;
  // The table checks only which entries move; this pins an amount and its sign, -0.02 per unit of
  // smile on 14y.
  EXPECT_NEAR(offset_at(expression_offsets(smile), 14, 1), -0.04f, 1e-7f);
}

TEST(ExpressionAngles, MouthOpenAndWinksTurnTheHead) {
  // Three different angles, so that a change applied to the wrong axis cannot pass unnoticed.
  const HeadAngles face{10, 20, 30};
  struct Case {
    float ExpressionControls::*control;
    float value;
    HeadAngles expected;
  };
  // The mouth slider takes 0.05 degrees of pitch per unit (20 gives 10 - 1 = 9), and a wink turns
  // yaw and roll by 0.1 per unit, left up and right down. Pitch and yaw sliders are subtracted
  // from the face's angle (20 - 5 = 15), but roll is added (30 + 5 = 35).
  for (const Case& c : {Case{&ExpressionControls::aaa, 20, {9, 20, 30}},
                        Case{&ExpressionControls::wink_left, 10, {10, 21, 31}},
                        Case{&ExpressionControls::wink_right, 10, {10, 19, 29}},
                        Case{&ExpressionControls::rotate_pitch, 5, {5, 20, 30}},
                        Case{&ExpressionControls::rotate_yaw, 5, {10, 15, 30}},
                        Case{&ExpressionControls::rotate_roll, 5, {10, 20, 35}}}) {
    ExpressionControls controls;
    controls.*(c.control) = c.value;
    const HeadAngles a = expression_angles(face, controls);
    EXPECT_NEAR(a.pitch, c.expected.pitch, 1e-5f);
    EXPECT_NEAR(a.yaw, c.expected.yaw, 1e-5f);
    EXPECT_NEAR(a.roll, c.expected.roll, 1e-5f);
  }
}

TEST(ExpressionControlsText, NeutralMeansThirteenZerosAndTheKeyHasFixedDecimals) {
  ExpressionControls c;
  // The crop factor is not one of the thirteen sliders, so a value other than zero still leaves
  // the controls neutral.
  c.crop_factor = 2.0f;
  EXPECT_TRUE(expression_controls_neutral(c));
  c.smile = -0.0f;
  EXPECT_TRUE(expression_controls_neutral(c));
  // NaN must count as a change: it is not equal to zero, and treating it as neutral would hide a
  // bad value.
  c.woo = kNan;
  EXPECT_FALSE(expression_controls_neutral(c));
  // woo goes back to zero so that the text below shows smile as its only non-zero slider.
  c.woo = 0;
  c.smile = 1.5f;
  EXPECT_FALSE(expression_controls_neutral(c));
  // Thirteen sliders with three decimals, smile last, then the crop factor with four. Fixed
  // decimals give equal settings equal text, which a cache key depends on.
  EXPECT_EQ(expression_controls_text(c),
            "0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|1.500|2.0000");
  // The amount is held to 0..1 before it is printed, so 3 and 1 share one text; NaN passes through
  // the limits and prints as "nan".
  EXPECT_EQ(expression_amount_text(0.25f), "0.2500");
  EXPECT_EQ(expression_amount_text(3.0f), "1.0000");
  EXPECT_EQ(expression_amount_text(-1.0f), "0.0000");
  EXPECT_EQ(expression_amount_text(kNan), "nan");
}

// Builds a motion whose result can be worked out by hand: no head turn, one scale and a
// translation of any length, so that short ones can be tried too.
LpMotion flat_motion(float bin_value, float scale, std::vector<float> t) {
  LpMotion m;
  m.pitch = m.yaw = m.roll = std::vector<float>(66, bin_value);  // equal bins: 0 degrees
  m.t = std::move(t);
  m.scale = {scale};
  // 63 is 21 keypoints of three axes. The ramps give each index its own value, so a swapped
  // keypoint or axis shows up in the sums.
  m.kp.resize(63);
  m.exp.resize(63);
  for (size_t i = 0; i < 63; ++i) {
    m.kp[i] = 0.01f * static_cast<float>(i);
    m.exp[i] = -0.001f * static_cast<float>(i);
  }
  return m;
}

TEST(ExpressionDriving, IdentityRotationScalesKpPlusExpPlusOffsetsAndShiftsByAllThreeT) {
  const LpMotion m = flat_motion(0.5f, 2.0f, {0.1f, 0.2f, 0.3f});
  ExpressionControls controls;
  controls.pupil_x = 10;
  const LpArray d = expression_offsets(controls);
  const auto x_d = lp_expression_driving_keypoints(m, d, lp_rotation_matrix(0, 0, 0));
  ASSERT_TRUE(x_d) << x_d.error();
  for (size_t i = 0; i < 63; ++i) {
    // For index 45, the x of keypoint 15, this is 2 * (0.45 - 0.045 + 0.01) + 0.1 = 0.93. The
    // offset is added before scaling, so the scale enlarges it too, while the translation comes
    // last and is not scaled.
    const float expected = 2.0f * (m.kp[i] + m.exp[i] + d.values[i]) + m.t[i % 3];
    EXPECT_NEAR(x_d->values[i], expected, 1e-6f) << i;
  }
  const auto short_t = lp_expression_driving_keypoints(flat_motion(0, 1, {0.5f}), d, lp_rotation_matrix(0, 0, 0));
  ASSERT_TRUE(short_t);
  EXPECT_NEAR(short_t->values[1], m.kp[1] + m.exp[1], 1e-6f);  // the missing t1 counts as 0
  // One value short of 63 must give an error, unlike a short translation, which is filled with
  // zeros.
  LpMotion broken = m;
  broken.exp.pop_back();
  EXPECT_FALSE(lp_expression_driving_keypoints(broken, d, lp_rotation_matrix(0, 0, 0)));
}

TEST(ReplaceDriving, TheBaseKeepsItsKeypointsAndScaleAndTakesTheDonorsTranslationAndWeightedExpression) {
  const LpMotion base = flat_motion(0, 2.0f, {0.1f, 0.2f, 0.3f});
  // Scale and translation differ from the base's, so the result shows which motion each was taken
  // from; a scale of 5 must not appear in it.
  LpMotion donor = flat_motion(0, 5.0f, {-0.4f, 0.6f, 0.9f});
  for (size_t i = 0; i < 63; ++i) donor.exp[i] = 0.002f * static_cast<float>(i);
  for (float w : {0.0f, 0.5f, 1.0f}) {
    const auto x_d = lp_replace_driving_keypoints(base, donor, w);
    ASSERT_TRUE(x_d) << x_d.error();
    for (size_t i = 0; i < 63; ++i) {
      // A plain blend from the base's expression at weight 0 to the donor's at 1. For index 10 at
      // 0.5: -0.01 + (0.02 + 0.01) * 0.5 = 0.005, then (0.1 + 0.005) * 2 + 0.6 = 0.81.
      const float mixed = base.exp[i] + (donor.exp[i] - base.exp[i]) * w;
      // Only x and y of the donor's translation are used. Its z of 0.9 is dropped, whereas the
      // expression path above adds all three.
      const float shift = i % 3 == 0 ? -0.4f : i % 3 == 1 ? 0.6f : 0.0f;
      EXPECT_NEAR(x_d->values[i], (base.kp[i] + mixed) * 2.0f + shift, 1e-6f) << w << " " << i;
    }
  }
  // Angles are read from the head-pose bins, so a motion without a full set of them has to fail
  // with an error that names the bins.
  const auto angles = lp_motion_angles(LpMotion{{}, {1}, {2}, {}, {}, {}, {}});
  ASSERT_FALSE(angles);
  EXPECT_NE(angles.error().find("head-pose bins"), std::string::npos) << angles.error();
}

TEST(FuseWeights, RangesAndWeightsAreNormalised) {
  struct RangeCase {
    float range;
    float crop_scale;
  };
  // 50 is read as a percentage, 1.5 + 0.5 * 1.3 = 2.15, and 200 stops at the upper limit of 2.8. A
  // small number such as 1 is taken as a scale already and raised to the lower limit of 1.5; NaN
  // gives the default.
  for (const RangeCase c : {RangeCase{50, 2.15f}, RangeCase{200, 2.8f}, RangeCase{1, 1.5f}, RangeCase{kNan, 2.3f}}) {
    FuseWeights w;
    w.replace_range = c.range;
    EXPECT_NEAR(normalise_fuse_weights(w).crop_scale, c.crop_scale, 1e-5f) << c.range;
  }
  const NormalisedFuseWeights defaults = normalise_fuse_weights(FuseWeights{});
  EXPECT_EQ(defaults.expression, 1.0f);
  EXPECT_EQ(defaults.eye_retarget, 0.0f);
  EXPECT_EQ(defaults.lip_retarget, 0.0f);
  EXPECT_FLOAT_EQ(defaults.face_sharpen, 0.2f);
  EXPECT_FLOAT_EQ(defaults.crop_scale, 2.3f);
  // NaN has its own reply per weight: full expression but no sharpening, which is not the default
  // of 0.2. An eye weight of 1 becomes 0.5, so it is rescaled and not merely limited.
  const NormalisedFuseWeights odd = normalise_fuse_weights(FuseWeights{kNan, 1.0f, 2.0f, kNan, 2.3f});
  EXPECT_EQ(odd.expression, 1.0f);
  EXPECT_EQ(odd.eye_retarget, 0.5f);
  EXPECT_EQ(odd.lip_retarget, 1.0f);
  EXPECT_EQ(odd.face_sharpen, 0.0f);
  // Values outside the range end at the nearer limit, 0 or 1, and a NaN eye weight switches the
  // retargeting off.
  const NormalisedFuseWeights low = normalise_fuse_weights(FuseWeights{-1.0f, kNan, -3.0f, 5.0f, 2.3f});
  EXPECT_EQ(low.expression, 0.0f);
  EXPECT_EQ(low.eye_retarget, 0.0f);
  EXPECT_EQ(low.lip_retarget, 0.0f);
  EXPECT_EQ(low.face_sharpen, 1.0f);
}

TEST(FusedOutputFormat, PngOnlyForThePngExtensionInAnyCase) {
  struct Case {
    std::string_view path;
    bool png;
  };
  // Only the last extension counts, so "a.png.jpg" is not a PNG. A name that is nothing but ".png"
  // has no extension at all, as in std::filesystem.
  for (const Case c : {Case{"/out/a.png", true}, Case{"/out/a.PNG", true}, Case{"/out/a.Png", true},
                       Case{"/out/a.jpeg", false}, Case{"/out/a.webp", false}, Case{"/out/a", false},
                       Case{"/out/.png", false}, Case{"/out/", false}, Case{"/out/..", false}, Case{"/out/a.png.jpg", false},
                       Case{"/out/a.pngx", false}}) {
    EXPECT_EQ(fused_output_is_png(std::string(c.path)), c.png) << c.path;
  }
}

}  // namespace
}  // namespace engine::testing
