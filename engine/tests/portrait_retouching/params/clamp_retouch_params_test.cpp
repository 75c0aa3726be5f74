// Retouch value clamping: ranges, wrapped hues, ordered splits, point lists, the signed preset index, NaN.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "portrait_retouching/params/clamp_retouch_params.h"

namespace engine {
namespace {

// NaN compares unequal to everything, itself included, so a test can only catch it through an
// expected finite value or by comparing a record with itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct FloatClampCase {
  std::string name;
  // A pointer to member lets one test body write and read whichever float field the row names.
  float RetouchParams::*field;
  float given;
  float expected;
};

class RetouchFloatClamp : public ::testing::TestWithParam<FloatClampCase> {};

// Each row starts from a default record and changes one field, so limits that depend on a
// neighbour are measured against that neighbour's default. The midtone split row, for instance,
// falls back to 0.5 beside a shadow split of 0.25.
TEST_P(RetouchFloatClamp, BringsTheValueIntoItsRange) {
  const FloatClampCase& c = GetParam();
  RetouchParams params;
  params.*c.field = c.given;
  clamp_retouch_params(params);
  EXPECT_FLOAT_EQ(params.*c.field, c.expected);
}

// Hues wrap into a half-open turn: -30 + 360 = 330, 725 - 720 = 5, and 360 itself becomes 0. The
// tiny negative hue guards the rounding case: -1e-6 + 360 is exactly 360 in float, which lies
// outside the turn and has to end as 0. The hue range is a width, not an angle, so 200 is cut to
// 180 rather than wrapped. Infinity goes to the nearer bound, while NaN has no nearer bound and
// takes the field's default, which is 1 for the sharpen radius and not its minimum of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, RetouchFloatClamp,
    ::testing::Values(FloatClampCase{"exposure_above", &RetouchParams::exposure, 7.0f, 5.0f},
                      FloatClampCase{"exposure_below", &RetouchParams::exposure, -6.0f, -5.0f},
                      FloatClampCase{"hue_negative", &RetouchParams::cg_shadow_hue, -30.0f, 330.0f},
                      FloatClampCase{"hue_past_two_turns", &RetouchParams::cg_shadow_hue, 725.0f, 5.0f},
                      FloatClampCase{"hue_full_turn", &RetouchParams::cg_shadow_hue, 360.0f, 0.0f},
                      FloatClampCase{"hue_tiny_negative", &RetouchParams::ce_hue_center, -1e-6f, 0.0f},
                      FloatClampCase{"editor_hue_center", &RetouchParams::ce_hue_center, 370.0f, 10.0f},
                      FloatClampCase{"hue_range", &RetouchParams::ce_hue_range, 200.0f, 180.0f},
                      FloatClampCase{"sharpen_radius", &RetouchParams::sharpen_radius, 0.0f, 0.5f},
                      FloatClampCase{"vignette_midpoint", &RetouchParams::lens_vignette_midpoint, 0.0f, 0.01f},
                      FloatClampCase{"two_sided_slider_kept", &RetouchParams::cheekbone_left, -0.4f, -0.4f},
                      FloatClampCase{"one_sided_slider", &RetouchParams::ai_body_reshaping, -0.4f, 0.0f},
                      FloatClampCase{"calibration_last_value", &RetouchParams::calib_blue_sat, 2.0f, 1.0f},
                      FloatClampCase{"nan_takes_default_zero", &RetouchParams::skin_temperature, kNaN, 0.0f},
                      FloatClampCase{"nan_takes_default_radius", &RetouchParams::sharpen_radius, kNaN, 1.0f},
                      FloatClampCase{"nan_hue_takes_default", &RetouchParams::cg_global_hue, kNaN, 0.0f},
                      FloatClampCase{"nan_split_takes_default", &RetouchParams::curve_midtone_split, kNaN, 0.5f},
                      FloatClampCase{"infinity_to_bound", &RetouchParams::exposure,
                                     std::numeric_limits<float>::infinity(), 5.0f}),
    [](const auto& info) { return info.param.name; });

// The field is unsigned but is limited as if signed: 4294967295 is -1 and 0x80000000 is the lowest
// 32-bit integer, so both become 0. An unsigned comparison would send them to 8, the top of the
// range, as it rightly does for 9.
TEST(RetouchPresetIndexClamp, IsComparedAsASignedValue) {
  for (const auto& [given, expected] : std::vector<std::pair<uint32_t, uint32_t>>{
           {9u, 8u}, {4294967295u, 0u}, {0u, 0u}, {1u, 1u}, {8u, 8u}, {0x80000000u, 0u}}) {
    RetouchParams params;
    params.skin_preset_index = given;
    clamp_retouch_params(params);
    EXPECT_EQ(params.skin_preset_index, expected) << given;
  }
}

TEST(RetouchCurveSplitClamp, KeepsTheSplitsOrderedAndApart) {
  struct Case {
    const char* name;
    std::array<float, 3> given, expected;  // shadow, midtone, highlight
  };
  const std::vector<Case> cases = {
      {"pushed_up_in_order", {0.5f, 0.3f, 0.52f}, {0.45f, 0.5f, 0.55f}},
      {"nan_shadow_orders_from_its_default", {kNaN, 0.0f, kNaN}, {0.25f, 0.3f, 0.75f}},
      {"defaults_kept", {0.25f, 0.5f, 0.75f}, {0.25f, 0.5f, 0.75f}},
      {"upper_bounds", {0.9f, 0.9f, 0.99f}, {0.45f, 0.7f, 0.95f}},
  };
  for (const Case& c : cases) {
    RetouchParams params;
    params.curve_shadow_split = c.given[0];
    params.curve_midtone_split = c.given[1];
    params.curve_highlight_split = c.given[2];
    clamp_retouch_params(params);
    // A split may be the sum of a neighbour and the gap, so the comparison allows the last-bit
    // difference from the decimal literal.
    EXPECT_FLOAT_EQ(params.curve_shadow_split, c.expected[0]) << c.name;
    EXPECT_FLOAT_EQ(params.curve_midtone_split, c.expected[1]) << c.name;
    EXPECT_FLOAT_EQ(params.curve_highlight_split, c.expected[2]) << c.name;
  }
}

TEST(RetouchCurvePointClamp, ClampsEachCoordinateAndKeepsTheList) {
  RetouchParams params;
  // The x values are deliberately out of order. Clamping must neither sort nor drop points, and a
  // NaN coordinate becomes 0 while its partner keeps its own value.
  params.curve_green_points = {{1.2f, -0.1f}, {0.5f, 0.5f}, {kNaN, 0.7f}, {0.3f, kNaN}};
  clamp_retouch_params(params);
  EXPECT_EQ(params.curve_green_points,
            (CurvePoints{{1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.7f}, {0.3f, 0.0f}}));
}

TEST(RetouchParamsClamp, LeavesTheDefaultSetAndTheCropFlagAlone) {
  RetouchParams params;
  // The flag is true by default, so false is the value that would reveal a clamp resetting it.
  params.lens_constrain_crop = false;
  RetouchParams expected = params;
  clamp_retouch_params(params);
  EXPECT_EQ(params, expected);
}

TEST(RetouchParamsClamp, NoNaNSurvivesInAnyValue) {
  RetouchParams params;
  // One NaN on every clamp path; the record equals itself only when none is left.
  params.flaw_removal_degree = kNaN;
  params.hsl_magenta_lum = kNaN;
  params.cg_midtone_hue = kNaN;
  params.curve_highlight_split = kNaN;
  params.curve_rgb_points = {{kNaN, kNaN}};
  clamp_retouch_params(params);
  EXPECT_EQ(params, params);
  // The self-comparison accepts any finite replacement, so this line also pins the default that
  // one of the fields must take.
  EXPECT_EQ(params.flaw_removal_degree, 0.0f);
}

// Coordinates may differ from the identity by roughly 1e-5: an offset of 0.000009 passes and
// 0.00002 does not. Points whose x values nearly coincide merge into one knot, so 0.3 and
// 0.3000005 leave a single knot and count as identity whatever their y values, while 0.3 and
// 0.30001 stay two knots. Only the two-point form is recognised; a third point on the diagonal
// already makes the answer false.
TEST(RetouchIdentityCurve, TheTwoPointIdentityAndListsOfFewerThanTwoKnotsCount) {
  struct Case {
    const char* name;
    CurvePoints points;
    bool identity;
  };
  const std::vector<Case> cases = {
      {"two_point_identity", {{0.0f, 0.0f}, {1.0f, 1.0f}}, true},
      {"within_tolerance", {{0.000009f, -0.000009f}, {1.000009f, 0.999991f}}, true},
      {"beyond_tolerance", {{0.00002f, 0.0f}, {1.0f, 1.0f}}, false},
      {"three_point_identity_line", {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}, false},
      {"empty", {}, true},
      {"one_point", {{0.3f, 0.9f}}, true},
      {"two_points_merged_in_x", {{0.3f, 0.9f}, {0.3000005f, 0.1f}}, true},
      {"three_points_merged_in_x", {{0.5f, 0.2f}, {0.5000004f, 0.8f}, {0.4999996f, 0.4f}}, true},
      {"two_points_just_apart_in_x", {{0.3f, 0.9f}, {0.30001f, 0.1f}}, false},
      {"flat_line", {{0.0f, 0.4f}, {1.0f, 0.4f}}, false},
      {"reversed", {{1.0f, 1.0f}, {0.0f, 0.0f}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_identity_curve(c.points), c.identity) << c.name;
}

TEST(RetouchCurvesAreIdentity, ReadsTheZoneAmountsAndEveryListButNotTheSplits) {
  // Each change is applied alone to a default record and must be enough to turn the answer false.
  // The NaN row matters because a test such as |amount| > tolerance is false for NaN and would let
  // it pass as identity.
  const std::vector<std::pair<const char*, std::function<void(RetouchParams&)>>> changes = {
      {"zone_amount", [](RetouchParams& p) { p.curve_darks = 0.00002f; }},
      {"negative_zone_amount", [](RetouchParams& p) { p.curve_highlights = -0.5f; }},
      {"nan_zone_amount", [](RetouchParams& p) { p.curve_lights = kNaN; }},
      {"luma_list", [](RetouchParams& p) { p.curve_luma_points = {{0.0f, 0.1f}, {1.0f, 1.0f}}; }},
      {"blue_list", [](RetouchParams& p) { p.curve_blue_points = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}; }},
  };
  EXPECT_TRUE(curves_are_identity(RetouchParams{}));
  RetouchParams split_moved;
  // With the zone amounts at zero, moving a split does not alter the answer.
  split_moved.curve_shadow_split = 0.1f;
  EXPECT_TRUE(curves_are_identity(split_moved));
  RetouchParams lists_without_knots;
  lists_without_knots.curve_rgb_points.clear();
  lists_without_knots.curve_luma_points.clear();
  lists_without_knots.curve_red_points = {{0.2f, 0.7f}};
  lists_without_knots.curve_green_points.clear();
  lists_without_knots.curve_blue_points.clear();
  EXPECT_TRUE(curves_are_identity(lists_without_knots));
  for (const auto& [name, change] : changes) {
    RetouchParams params;
    change(params);
    EXPECT_FALSE(curves_are_identity(params)) << name;
  }
}

// The defaults are stored constants rather than computed values, so they are compared exactly.
TEST(RetouchDefaultIdentityCurves, HoldTheInitialCurveSection) {
  const CurveSection section = default_identity_curves();
  const CurvePoints identity = {{0.0f, 0.0f}, {1.0f, 1.0f}};
  for (const CurvePoints* curve : {&section.rgb, &section.red, &section.green, &section.blue, &section.luma}) {
    EXPECT_EQ(*curve, identity);
  }
  EXPECT_EQ(section.shadows, 0.0f);
  EXPECT_EQ(section.darks, 0.0f);
  EXPECT_EQ(section.lights, 0.0f);
  EXPECT_EQ(section.highlights, 0.0f);
  EXPECT_EQ(section.shadow_split, 0.25f);
  EXPECT_EQ(section.midtone_split, 0.5f);
  EXPECT_EQ(section.highlight_split, 0.75f);
}

// The curve defaults are reachable through both the record and default_identity_curves, and a
// change to one has to be matched in the other. The non-zero values matter beyond a fresh record,
// since a NaN field falls back to its default.
TEST(RetouchDefaultSet, AgreesWithTheCurveDefaultsAndHoldsItsOwnValues) {
  const RetouchParams params;
  const CurveSection curves = default_identity_curves();
  EXPECT_EQ(params.curve_rgb_points, curves.rgb);
  EXPECT_EQ(params.curve_luma_points, curves.luma);
  EXPECT_EQ(params.curve_shadow_split, curves.shadow_split);
  EXPECT_EQ(params.curve_midtone_split, curves.midtone_split);
  EXPECT_EQ(params.curve_highlight_split, curves.highlight_split);
  EXPECT_TRUE(params.lens_constrain_crop);
  EXPECT_EQ(params.lens_vignette_midpoint, 0.5f);
  EXPECT_EQ(params.ce_hue_range, 30.0f);
  EXPECT_EQ(params.ce_smoothness, 0.5f);
  EXPECT_EQ(params.sharpen_radius, 1.0f);
  EXPECT_EQ(params.sharpen_detail, 0.25f);
  EXPECT_EQ(params.nr_detail, 0.5f);
  EXPECT_EQ(params.cnr_detail, 0.5f);
  EXPECT_EQ(params.cnr_smoothness, 0.5f);
  EXPECT_EQ(params.color_grading_blend, 0.5f);
  EXPECT_EQ(params.skin_preset_degree, 0.0f);
  EXPECT_EQ(params.skin_preset_index, 0u);
}

}  // namespace
}  // namespace engine
