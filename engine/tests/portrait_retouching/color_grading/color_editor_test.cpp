/*
 * Checks the colour editor, which shifts hue, saturation and lightness of pixels whose hue lies
 * near a chosen centre. The falloff of the hue window is tested by itself first; the later tests
 * send one pixel through the whole pass and read the result back as HSL. Pixels outside the window
 * or with too little chroma must come out exactly as they went in.
 */
#include "portrait_retouching/color_grading/color_editor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::pass_pixel_at;
using testing::uniform_working;

struct HueWeightCase {
  float dist;
  float range;
  float smoothness;
  float expected;
};

// With range 30 and smoothness 0.5 the weight is 1 at 15, 0.5 at 30 and 0 from 45 on. Smoothness 0
// still leaves a ramp: 0.5 at 22.5 and 0 at 30.
TEST(ColorEditorHueWeight, SoftEdge) {
  const HueWeightCase cases[] = {
      {15.0f, 30.0f, 0.5f, 1.0f},  {30.0f, 30.0f, 0.5f, 0.5f},  {45.0f, 30.0f, 0.5f, 0.0f},
      {50.0f, 30.0f, 0.5f, 0.0f},  {22.5f, 30.0f, 0.0f, 0.5f},  {30.0f, 30.0f, 0.0f, 0.0f},
      {0.0f, 30.0f, 0.0f, 1.0f},
  };
  for (const HueWeightCase& c : cases) {
    EXPECT_NEAR(color_editor_hue_weight(c.dist, c.range, c.smoothness), c.expected, 1e-6f)
        << c.dist << " " << c.range << " " << c.smoothness;
  }
}

// Range and smoothness stay fixed, so in the tests below a hue within 15 degrees of the centre has
// full weight and one 45 or more away has none.
RetouchParams editor(float centre, float hue, float sat, float lum) {
  RetouchParams p;
  p.ce_hue_center = centre;
  p.ce_hue_range = 30.0f;
  p.ce_smoothness = 0.5f;
  p.ce_hue_shift = hue;
  p.ce_sat_shift = sat;
  p.ce_lum_shift = lum;
  return p;
}

HslPixel edited(Rgb3f pixel, const RetouchParams& params) {
  const Rgb3f out = pass_pixel_at(apply_color_editor(uniform_working(1, 1, pixel), params), 0, 0);
  return rgb_to_hsl(out[0], out[1], out[2]);
}

TEST(ApplyColorEditor, LightnessRaisedByPowerLoweredLinearly) {
  // (0.4, 0.1, 0.1): hue 0, l 0.25, chroma 0.3 (full weight).
  EXPECT_NEAR(edited({0.4f, 0.1f, 0.1f}, editor(0.0f, 0.0f, 0.0f, 1.0f)).l, std::pow(0.25f, 1.0f / 1.8f), 1e-5f);
  // Pins the power curve to a literal value, apart from the formula above.
  EXPECT_NEAR(edited({0.4f, 0.1f, 0.1f}, editor(0.0f, 0.0f, 0.0f, 1.0f)).l, 0.463f, 5e-4f);
  // Lowering scales the lightness by 0.55 at full strength: 0.25 * 0.55 = 0.1375.
  EXPECT_NEAR(edited({0.4f, 0.1f, 0.1f}, editor(0.0f, 0.0f, 0.0f, -1.0f)).l, 0.1375f, 1e-5f);
}

TEST(ApplyColorEditor, WindowWrapsAroundZero) {
  // (1, 0.0833, 0): hue 5, inside the window of centre 350.
  const Rgb3f pixel = {1.0f, 5.0f / 60.0f, 0.0f};
  // Hue 5 is 15 degrees from 350 across zero, so it gets the full 30 degree shift. The plain
  // difference of 345 would miss the window. The opposite shift gives -25, which must wrap to 335.
  EXPECT_NEAR(edited(pixel, editor(350.0f, 1.0f, 0.0f, 0.0f)).h, 35.0f, 1e-3f);
  EXPECT_NEAR(edited(pixel, editor(350.0f, -1.0f, 0.0f, 0.0f)).h, 335.0f, 1e-3f);
}

TEST(ApplyColorEditor, SaturationShift) {
  // (0.75, 0.25, 0.25): s 0.5.
  EXPECT_NEAR(edited({0.75f, 0.25f, 0.25f}, editor(0.0f, 0.0f, 1.0f, 0.0f)).s, 0.75f, 1e-5f);
  // Lowering by 0.5 halves the saturation of 0.5.
  EXPECT_NEAR(edited({0.75f, 0.25f, 0.25f}, editor(0.0f, 0.0f, -0.5f, 0.0f)).s, 0.25f, 1e-5f);
}

TEST(ApplyColorEditor, PixelsLeftAlone) {
  const struct {
    const char* name;
    Rgb3f pixel;
  } cases[] = {
      {"chroma below 0.03 at the centre hue", {0.52f, 0.5f, 0.5f}},
      {"hue 60 beyond the soft edge", {1.0f, 1.0f, 0.0f}},
      {"grey", {0.3f, 0.3f, 0.3f}},
  };
  // All three shifts are at full strength, so a weight slightly above 0 would show in the exact
  // comparison.
  const RetouchParams params = editor(0.0f, 1.0f, 1.0f, 1.0f);
  for (const auto& c : cases) {
    EXPECT_EQ(pass_pixel_at(apply_color_editor(uniform_working(1, 1, c.pixel), params), 0, 0), c.pixel) << c.name;
  }
}

TEST(ApplyColorEditor, NeutralEmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(41, 29);
  EXPECT_FALSE(color_editor_active(RetouchParams{}));
  const RetouchParams params = editor(200.0f, 0.5f, -0.3f, 0.7f);
  EXPECT_TRUE(color_editor_active(params));
  testing::expect_empty_and_thread_count_free([&](const WorkingRgb& in) { return apply_color_editor(in, params); },
                                              image);
}

}  // namespace
}  // namespace engine
