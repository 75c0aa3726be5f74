// The separable and repeated box means and the guided filter with a separate guide.
#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouching/color_grading/detail_filters.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_equalizer.h"

namespace engine {
namespace {

// Radius 0 must return the plane itself, and radius 20 reaches past all borders, so each window is
// the whole plane.
TEST(SeparableBoxMean, EveryPixelIsTheMeanOfItsClippedWindow) {
  const std::vector<float> plane = testing::noise_plane(11 * 7, 5);
  for (int radius : {0, 1, 3, 20}) {
    const std::vector<float> means = box_mean_separable(plane, plane.size(), 11, 7, radius);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 11; ++x) {
        EXPECT_NEAR(means[y * 11 + x], testing::direct_window_mean(plane, 11, 7, x, y, radius), 1e-6f) << radius;
      }
    }
  }
}

TEST(SeparableBoxMean, ACornerWithRadiusOneIsItsTwoByTwoBlock) {
  const std::vector<float> plane = {1, 2, 30, 4, 5, 60, 70, 80, 90};  // 3 × 3
  const std::vector<float> means = box_mean_separable(plane, 9, 3, 3, 1);
  // The divisor is the number of pixels inside the plane, 4 here and not 9: 12 / 4 = 3.
  EXPECT_FLOAT_EQ(means[0], (1 + 2 + 4 + 5) / 4.0f);
  EXPECT_FLOAT_EQ(means[8], (5 + 60 + 80 + 90) / 4.0f);
}

TEST(SeparableBoxMean, AOnePixelWidePlaneAveragesItsColumnWindowOnly) {
  const std::vector<float> plane = {1, 2, 3, 4, 50};
  const std::vector<float> means = box_mean_separable(plane, 5, 1, 5, 1);
  // The ends average two values, (1 + 2) / 2 and (4 + 50) / 2, the inner ones three, such as (3 +
  // 4 + 50) / 3 = 19.
  const std::vector<float> expected = {1.5f, 2.0f, 3.0f, 19.0f, 27.0f};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(means[i], expected[i]) << i;
  const std::vector<float> row = box_mean_separable(plane, 5, 5, 1, 1);
  // Exact equality: the row and column directions must round alike.
  EXPECT_EQ(row, means) << "a one-pixel-high plane, the same along its row";
}

// Zero passes return the input unchanged, and each further pass takes the previous result as its
// input, bit for bit.
TEST(RepeatedBoxMean, PassesChainTheSeparableMean) {
  const std::vector<float> plane = testing::noise_plane(9 * 8, 6);
  EXPECT_EQ(box_mean_repeated(plane, plane.size(), 9, 8, 2, 0), plane);
  const std::vector<float> once = box_mean_separable(plane, plane.size(), 9, 8, 2);
  EXPECT_EQ(box_mean_repeated(plane, plane.size(), 9, 8, 2, 1), once);
  EXPECT_EQ(box_mean_repeated(plane, plane.size(), 9, 8, 2, 2), box_mean_separable(once, once.size(), 9, 8, 2));
}

TEST(GuidedFilter, WithItsOwnGuideItIsTheSelfGuidedFilter) {
  const std::vector<float> plane = testing::noise_plane(16 * 12, 7);
  const std::vector<float> own = guided_filter(plane, plane, 16, 12, 0.01f, 2);
  // The argument order differs: guided_filter takes eps before the radius, guided_filter_self the
  // radius before eps. Both are numbers that convert silently, so a swap would still compile.
  const std::vector<float> self = guided_filter_self(plane, plane.size(), 16, 12, 2, 0.01f);
  for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_NEAR(own[i], self[i], 1e-5f) << i;
}

// The slope a is covariance / (variance + eps), so a huge eps drives it to about 0 and leaves b as
// the window mean of the input. Averaging b over the windows again gives the second blur, and the
// guide drops out.
TEST(GuidedFilter, AVeryLargeEpsBlursTwice) {
  const std::vector<float> guide = testing::noise_plane(10 * 10, 8);
  const std::vector<float> input = testing::noise_plane(10 * 10, 9);
  const std::vector<float> out = guided_filter(guide, input, 10, 10, 1e6f, 2);
  const std::vector<float> twice = box_mean_repeated(input, input.size(), 10, 10, 2, 2);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], twice[i], 1e-5f) << i;
}

TEST(GuidedFilter, FollowsTheGuidesEdges) {
  // The input is the guide scaled: a = 2, b = 0 everywhere once eps is tiny.
  const std::vector<float> guide = testing::noise_plane(12 * 9, 10);
  std::vector<float> input(guide.size());
  for (std::size_t i = 0; i < guide.size(); ++i) input[i] = 2.0f * guide[i];
  // The covariance is twice the guide's variance, so a = 2 * variance / (variance + eps) is close
  // to 2 only while eps is far below the variance. A larger eps would blur the result away from
  // the input.
  const std::vector<float> out = guided_filter(guide, input, 12, 9, 1e-9f, 3);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], input[i], 1e-3f) << i;
}

}  // namespace
}  // namespace engine
