// The grading gives the same bits on one thread as on eight: every pass and filter row keeps its own
// summation order.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <vector>

#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_block.h"

namespace engine {
namespace {

// Every module of this half of the grading with its controls active.
RetouchParams busy_params() {
  RetouchParams p;
  p.exposure = 0.4f;
  p.contrast = 0.3f;
  p.color_brightness = 0.2f;
  p.highlights = -0.5f;
  p.shadows = 0.6f;
  p.whites = 0.3f;
  p.blacks = -0.2f;
  p.clarity = 0.5f;
  p.dehaze = 0.4f;
  p.vibrance = 0.3f;
  p.color_saturation = 0.2f;
  p.curve_darks = 0.3f;
  p.curve_rgb_points = {{0.0f, 0.05f}, {0.5f, 0.55f}, {1.0f, 0.95f}};
  p.curve_luma_points = {{0.0f, 0.0f}, {0.3f, 0.35f}, {1.0f, 1.0f}};
  p.sharpen_amount = 0.6f;
  p.noise_reduction = 0.5f;
  p.color_noise_reduction = 0.5f;
  return p;
}

WorkingRgb grade_this_half(const WorkingRgb& image, const RetouchParams& p) {
  return apply_detail(apply_tone_block(image, p, 0.8f), p);
}

WorkingRgb on_threads(int threads, const WorkingRgb& image, const RetouchParams& p) {
  tbb::task_arena arena(threads);
  return arena.execute([&] { return grade_this_half(image, p); });
}

TEST(GradingThreadCount, OneAndEightThreadsAgreeBitForBit) {
  const WorkingRgb image = testing::noise_image(331, 217, 21, 1.2f);
  const RetouchParams p = busy_params();
  const WorkingRgb one = on_threads(1, image, p);
  const WorkingRgb eight = on_threads(8, image, p);
  ASSERT_EQ(one.data.size(), image.data.size());
  EXPECT_TRUE(one.data == eight.data);
  EXPECT_NE(one.data, image.data);
}

}  // namespace
}  // namespace engine
