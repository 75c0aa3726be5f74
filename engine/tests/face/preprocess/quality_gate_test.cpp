// The quality verdict with its rescue of confident detections, and the channel drop before the model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "face/preprocess/quality_gate.h"

namespace engine::testing {
namespace {

TEST(PreprocessQuality, VerdictAndRescueTable) {
  struct Case {
    float q, threshold, score;
    bool rescue;
    QualityVerdict verdict;
  };
  // A quality equal to the threshold passes. Below it, a rescue needs the flag, a score above 0.8
  // (0.8 itself is rejected) and enough quality: 0.2 is rescued even against a threshold of 0.5,
  // 0.1 is not. NaN quality is rejected despite a confident score.
  for (const Case c : {
           Case{0.3f, 0.3f, 0.1f, false, QualityVerdict::pass},
           Case{0.2f, 0.3f, 0.9f, true, QualityVerdict::rescued},
           Case{0.2f, 0.3f, 0.9f, false, QualityVerdict::reject},
           Case{0.2f, 0.5f, 0.9f, true, QualityVerdict::rescued},
           Case{0.1f, 0.3f, 0.9f, true, QualityVerdict::reject},
           Case{0.2f, 0.3f, 0.8f, true, QualityVerdict::reject},
           Case{NAN, 0.3f, 0.9f, true, QualityVerdict::reject},
       }) {
    EXPECT_EQ(judge_face_quality(c.q, c.threshold, c.score, c.rescue), c.verdict) << c.q << " " << c.score;
  }
  // The limit is 0.4 with a small tolerance: 0.40001 still counts as within it, 0.4001 does not.
  EXPECT_TRUE(quality_rescue_enabled(0.4f));
  EXPECT_TRUE(quality_rescue_enabled(0.40001f));
  EXPECT_TRUE(quality_rescue_enabled(0.28f));
  EXPECT_FALSE(quality_rescue_enabled(0.5f));
  EXPECT_FALSE(quality_rescue_enabled(0.4001f));
}

TEST(PreprocessQuality, Rgba32fDropsTheFourthChannelRowByRow) {
  // Eight distinct values make a wrong stride visible; only 4 and 8, the fourth of each pixel, may
  // vanish.
  const DecodedImage rgba{2, 1, PixelLayout::RGBA32F, std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}};
  const DecodedImage rgb = rgba32f_to_rgb32f(rgba);
  EXPECT_EQ(rgb.layout, PixelLayout::RGB32F);
  EXPECT_EQ(rgb.width, 2u);
  EXPECT_EQ(rgb.f32(), (std::vector<float>{1, 2, 3, 5, 6, 7}));
}

}  // namespace
}  // namespace engine::testing
