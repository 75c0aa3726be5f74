/*
 * Checks the grading wheels from their parts up to the whole pass. The luminance weights and the
 * tint directions are compared with tables first; the pass is then run on one-pixel images, where
 * the expected colour can be worked out by hand. The remaining tests run it on varied images and
 * ask for exact equality: with inactive settings, across thread counts, and between a row of
 * pixels and the same pixels graded one by one. That last comparison holds only because a pixel's
 * result depends on its own colour and not on its position.
 */
#include "portrait_retouching/color_grading/grading_wheels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::pass_pixel_at;
using testing::uniform_working;

// One row of the weight table: luminance, balance and blend in, the three weights out. The
// expected weights add up to 1 in every row, so a tone is shared out between the ranges and not
// amplified.
struct WheelWeightCase {
  const char* name;
  float y;
  float balance;
  float blend;
  WheelWeights expected;
};

TEST(WheelWeights, LuminanceBlend) {
  const WheelWeightCase cases[] = {
      {"0.2 is all shadow", 0.2f, 0.0f, 0.5f, {1.0f, 0.0f, 0.0f}},
      {"black is all shadow", 0.0f, 0.0f, 0.5f, {1.0f, 0.0f, 0.0f}},
      {"0.8 is all highlight", 0.8f, 0.0f, 0.5f, {0.0f, 0.0f, 1.0f}},
      {"0.5 splits 1 : 2 : 1", 0.5f, 0.0f, 0.5f, {0.25f, 0.5f, 0.25f}},
      {"balance 1 moves the mid point to 0.15", 0.15f, 1.0f, 0.5f, {0.25f, 0.5f, 0.25f}},
      {"balance 1 counts 0.5 as highlight", 0.5f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f}},
  };
  // Balance 1 moves the even 0.25 / 0.5 / 0.25 split from luminance 0.5 down to 0.15, a shift of
  // 0.35. Luminance 0.5 then lies far enough above the new mid point to count wholly as highlight.
  for (const WheelWeightCase& c : cases) {
    const WheelWeights w = wheel_weights(c.y, c.balance, c.blend);
    EXPECT_NEAR(w.shadow, c.expected.shadow, 1e-6f) << c.name;
    EXPECT_NEAR(w.midtone, c.expected.midtone, 1e-6f) << c.name;
    EXPECT_NEAR(w.highlight, c.expected.highlight, 1e-6f) << c.name;
  }
}

TEST(WheelTintDirection, PrimaryHues) {
  const struct {
    float hue;
    std::array<float, 3> expected;
  } cases[] = {{0.0f, {1.0f, -1.0f, -1.0f}}, {120.0f, {-1.0f, 1.0f, -1.0f}}, {240.0f, {-1.0f, -1.0f, 1.0f}},
               {60.0f, {1.0f, 1.0f, -1.0f}}};
  // The expected directions are the pure hue's RGB stretched from 0..1 to -1..1: hue 60 is (1, 1,
  // 0) and becomes (1, 1, -1). A tint therefore raises some channels and lowers others.
  for (const auto& c : cases) {
    const std::array<float, 3> t = wheel_tint_direction(c.hue);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-5f) << c.hue << " channel " << i;
  }
}

RetouchParams wheels() {
  RetouchParams p;
  // Set explicitly, so the weights follow the blend 0.5 used throughout the WheelWeights table and
  // not the default of the parameter.
  p.color_grading_blend = 0.5f;
  return p;
}

TEST(ApplyGradingWheels, TintKeepsLuminanceAndMovesHue) {
  RetouchParams p = wheels();
  p.cg_global_hue = 240.0f;
  p.cg_global_sat = 0.5f;
  const Rgb3f in = {0.4f, 0.35f, 0.3f};
  const Rgb3f out = pass_pixel_at(apply_grading_wheels(uniform_working(1, 1, in), p), 0, 0);
  // Hue 240 pushes blue up and red and green down, which alone would shift the luminance; the pass
  // has to compensate for that. The next check keeps a pass that does nothing from succeeding:
  // blue minus red starts at -0.1 and must grow.
  EXPECT_NEAR(grading_luminance(out[0], out[1], out[2]), grading_luminance(in[0], in[1], in[2]), 1e-5f);
  EXPECT_GT(out[2] - out[0], in[2] - in[0]);
}

TEST(ApplyGradingWheels, Lightness) {
  const struct {
    const char* name;
    // A pointer to member lets each row name the control it moves.
    float RetouchParams::*field;
    Rgb3f in;
    Rgb3f expected;
  } cases[] = {
      {"global +1 adds 0.2", &RetouchParams::cg_global_lum, {0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.7f}},
      {"shadow -1 takes 0.2 in the shadows", &RetouchParams::cg_shadow_lum, {0.1f, 0.15f, 0.3f}, {0.0f, 0.0f, 0.1f}},
      {"shadow -1 leaves highlights", &RetouchParams::cg_shadow_lum, {0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.9f}},
  };
  for (const auto& c : cases) {
    RetouchParams p = wheels();
    // The global row gets +1, the shadow rows -1. In the dark row 0.2 is taken from (0.1, 0.15,
    // 0.3), giving (-0.1, -0.05, 0.1), and the negative channels end at 0.
    p.*c.field = (c.field == &RetouchParams::cg_global_lum) ? 1.0f : -1.0f;
    const Rgb3f out = pass_pixel_at(apply_grading_wheels(uniform_working(1, 1, c.in), p), 0, 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << c.name << " channel " << i;
  }
}

TEST(ApplyGradingWheels, HuesBlendAndBalanceAloneChangeNothing) {
  const WorkingRgb image = testing::varied_working(31, 17);
  const RetouchParams p{.cg_shadow_hue = 40.0f,
                        .cg_midtone_hue = 200.0f,
                        .cg_highlight_hue = 300.0f,
                        .cg_global_hue = 120.0f,
                        .color_grading_blend = 0.9f,
                        .color_grading_balance = -0.6f};
  EXPECT_FALSE(grading_wheels_active(p));
  // Exact equality: without any saturation or lightness the pixels must come back with their
  // values untouched, not merely close.
  EXPECT_EQ(apply_grading_wheels(image, p).data, image.data);
}

TEST(ApplyGradingWheels, EmptyAndThreads) {
  const RetouchParams p{.cg_shadow_hue = 30.0f,
                        .cg_shadow_sat = 0.6f,
                        .cg_midtone_lum = -0.3f,
                        .cg_highlight_hue = 210.0f,
                        .cg_highlight_sat = 0.4f,
                        .color_grading_blend = 0.5f};
  // Without this the thread comparison could pass on an image that the pass had left alone.
  EXPECT_TRUE(grading_wheels_active(p));
  testing::expect_empty_and_thread_count_free([&](const WorkingRgb& in) { return apply_grading_wheels(in, p); },
                                              testing::varied_working(53, 19));
}

// Rows of every length around the vectors' eight, with black, negative and bright pixels among them: each
// pixel is the pixel graded alone (the same pixels as a one-pixel-wide image, whose rows' single pixels take
// the scalar road), for a table of wheel settings on both formulas, on one thread and on eight.
TEST(ApplyGradingWheels, EveryPixelOfARowIsThePixelGradedAlone) {
  const RetouchParams looks[] = {
      {.cg_shadow_hue = 220.0f, .cg_shadow_sat = 0.3f},
      {.cg_midtone_hue = 40.0f, .cg_midtone_sat = 0.8f, .cg_midtone_lum = 0.4f, .color_grading_balance = 0.6f},
      {.cg_shadow_hue = 30.0f,
       .cg_shadow_sat = 0.6f,
       .cg_shadow_lum = -0.5f,
       .cg_highlight_hue = 210.0f,
       .cg_highlight_sat = 0.4f,
       .cg_global_hue = 120.0f,
       .cg_global_sat = 0.2f,
       .cg_global_lum = 0.1f,
       .color_grading_blend = 0.9f,
       .color_grading_balance = -0.4f},
  };
  // 7 leaves only a tail, 8 fills one vector, 9 and 17 leave one pixel over, and 250 is 31 vectors
  // and two pixels.
  for (const uint32_t width : {1u, 7u, 8u, 9u, 17u, 250u}) {
    WorkingRgb image = testing::varied_working(width, 3);
    // A step of 7 floats moves through the channels in turn: index 0 is red and becomes 0, 7 is
    // green and becomes -0.2, 14 is blue and becomes 0.
    for (std::size_t i = 0; i < image.data.size(); i += 7) image.data[i] = i % 2 == 0 ? 0.0f : -0.2f;
    // 33 floats are 11 whole pixels, so the fill starts on a red channel and blackens complete
    // pixels. Since 11 is no multiple of 8, the black pixels land in different vector lanes. This
    // runs second so that it overwrites the single values set above.
    for (std::size_t i = 0; i + 2 < image.data.size(); i += 33) std::fill_n(image.data.begin() + i, 3, 0.0f);
    // The same floats in the same order, seen as one pixel per row; three rows of width pixels
    // make width * 3 rows.
    const WorkingRgb column{image.data, 1, width * 3};
    for (const RetouchParams& look : looks) {
      for (const GradingFormulas formulas : {GradingFormulas::cpu, GradingFormulas::gpu}) {
        // The reference is made per formula set, so the two sets are not compared with each other
        // and may differ.
        const std::vector<float> alone = apply_grading_wheels(column, look, formulas).data;
        for (const int threads : {1, 8}) {
          const WorkingRgb graded =
              testing::run_with_threads(threads, [&] { return apply_grading_wheels(image, look, formulas); });
          EXPECT_EQ(graded.data, alone) << "width " << width << ", balance " << look.color_grading_balance
                                        << ", " << threads << " threads";
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine
