/*
 * Checks the warps that lengthen legs, waist and upper body by resampling rows. The test image
 * stores each row's own index, so an output value tells directly which source row it was read
 * from, and the stretch formulas can be compared with it. The warps take the image, a pose that
 * may be null and a slider value, and return an image of their own. When nothing can be stretched
 * the pixels come back unchanged, and the log shows whether the step still counted as run.
 */
#include "portrait_retouching/body_reshaping/length_warps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "support/log_capture.h"

namespace engine {
namespace {

struct PoseKeypoint {
  std::size_t index;
  float x;
  float y;
};

// Keypoints not listed keep BodyPose's defaults, and the tests rely on those not being usable.
BodyPose length_pose(std::initializer_list<PoseKeypoint> points) {
  BodyPose pose;
  for (const PoseKeypoint& p : points) {
    pose.keypoints[p.index] = {p.x, p.y};
    pose.scores[p.index] = 0.9f;
  }
  return pose;
}

// Every channel of row y holds y, so a sampled value is the source row position.
WorkingRgb row_index_image(uint32_t width, uint32_t height) {
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3), width, height};
  for (uint32_t y = 0; y < height; ++y)
    for (std::size_t k = 0; k < std::size_t{width} * 3; ++k) image.data[y * std::size_t{width} * 3 + k] = static_cast<float>(y);
  return image;
}

// The three channels are equal, so the first is enough.
float source_row(const WorkingRgb& image, uint32_t x, uint32_t y) { return image.data[(std::size_t{y} * image.width + x) * 3]; }

// Shoulders at row 40, hips at row 140, torso around column 100, nose at row 10.
const BodyPose& standing_pose() {
  static const BodyPose pose = length_pose({{0, 100, 10}, {5, 80, 40}, {6, 120, 40}, {11, 85, 140}, {12, 115, 140}});
  return pose;
}

TEST(LengthWarps, NegativeLegValuesDoNothingAndLogNothing) {
  testing::LogCapture log;
  const WorkingRgb image = row_index_image(60, 200);
  // Slider values below zero are ignored before the log is written, unlike a missing pose, which
  // the last test shows being logged.
  EXPECT_EQ(height_warp(image, &standing_pose(), -0.5f).data, image.data);
  EXPECT_EQ(long_legs_warp(image, &standing_pose(), -0.5f).data, image.data);
  EXPECT_FALSE(testing::contains(log, "[Warp] 增高"));
  EXPECT_FALSE(testing::contains(log, "[Warp] 长腿"));
}

TEST(LengthWarps, WaistAndUpperBodyStretchTheSameBandTwice) {
  testing::LogCapture log;
  const WorkingRgb once = waist_length_warp(row_index_image(200, 300), &standing_pose(), 0.5f);
  const WorkingRgb twice = upper_body_length_warp(once, &standing_pose(), 0.5f);
  // Band rows 73 … 131 (0.33 and 0.91 of the torso below the shoulders), fixed lower edge, k = 1.055.
  const float k = 1.055f;
  // The lower edge, row 131, stays put and rows above it are read from closer to it: 131 - 31 /
  // 1.055 is about 101.6, so the content moves up.
  EXPECT_NEAR(source_row(once, 100, 100), 131.0f + (100.0f - 131.0f) / k, 1e-3f);
  // The second warp starts from the first one's result and uses the same band, so the factors
  // multiply: 1.055² is about 1.113, and row 100 now reads from about 103.1.
  EXPECT_NEAR(source_row(twice, 100, 100), 131.0f + (100.0f - 131.0f) / (k * k), 1e-3f);
  EXPECT_FLOAT_EQ(source_row(twice, 100, 200), 200.0f);  // below the band
  EXPECT_FLOAT_EQ(source_row(twice, 199, 100), 100.0f);  // far outside the torso columns
  EXPECT_TRUE(testing::contains(log, "[Warp] 腰部长度(纵向带+warp): "));
  EXPECT_TRUE(testing::contains(log, "[Warp] 上身长度(纵向带+warp): "));
}

TEST(LengthWarps, TorsoBandCopiesWhereItCannotBePlaced) {
  struct Case {
    const char* name;
    BodyPose pose;
    uint32_t height;
  };
  const Case cases[] = {
      {"hips 13 px below the shoulders", length_pose({{5, 80, 40}, {6, 120, 40}, {11, 85, 53}, {12, 115, 53}}), 200},
      // The band's clamps would cross in an image lower than 14 rows.
      {"13 rows", length_pose({{5, 20, 1}, {6, 40, 1}, {11, 22, 12}, {12, 38, 20}}), 13},
      {"a shoulder unusable", length_pose({{5, 80, 40}, {11, 85, 140}, {12, 115, 140}}), 200},
  };
  for (const Case& c : cases) {
    testing::LogCapture log;
    const WorkingRgb image = row_index_image(60, c.height);
    EXPECT_EQ(waist_length_warp(image, &c.pose, 0.8f).data, image.data) << c.name;
    // The step is logged even though the pixels are only copied.
    EXPECT_TRUE(testing::contains(log, "[Warp] 腰部长度")) << c.name;
  }
}

TEST(LengthWarps, NarrowImagesAreNotChangedByTheTorsoBand) {
  const WorkingRgb image = row_index_image(42, 200);
  EXPECT_EQ(waist_length_warp(image, &standing_pose(), 1.0f).data, image.data);
}

TEST(LengthWarps, LongLegsStartBelowTheClampedHips) {
  const BodyPose hips_at_top = length_pose({{11, 10, 0}, {12, 20, 0}});
  const float f = 1.092f;
  const WorkingRgb tall = long_legs_warp(row_index_image(4, 50), &hips_at_top, 1.0f);
  // Hips at row 0 would stretch the whole photo, head included, so the start is held at a tenth of
  // the height. Row 6 is the fixed point; row 7 reads from 6 + 1 / 1.092, about 6.92.
  EXPECT_FLOAT_EQ(source_row(tall, 1, 6), 6.0f);  // floor(0.1 × 50) + 1
  EXPECT_NEAR(source_row(tall, 1, 7), 6.0f + 1.0f / f, 1e-4f);
  const WorkingRgb low = long_legs_warp(row_index_image(4, 8), &hips_at_top, 1.0f);
  // A tenth of 8 rows rounds down to 0 and would give a start at row 1. Row 2 is still fixed, so
  // very low images have a minimum start.
  EXPECT_FLOAT_EQ(source_row(low, 1, 2), 2.0f);
  EXPECT_NEAR(source_row(low, 1, 3), 2.0f + 1.0f / f, 1e-4f);
}

TEST(LengthWarps, HeightUsesTheOneUsableHip) {
  BodyPose pose = length_pose({{11, 50, 100}, {12, 70, 160}});
  // Averaging in this hip would put the hips at row 130 and move the waist row the expected values
  // rest on.
  pose.scores[12] = 0.3f;  // not above the minimum
  testing::LogCapture log;
  const WorkingRgb out = height_warp(row_index_image(8, 200), &pose, 1.0f);
  // Hip 100, no shoulders: waist row 86, e = 113 × 1.092 + 87 − 200.
  const float e = 113.0f * 1.092f + 87.0f - 200.0f;
  EXPECT_NEAR(source_row(out, 3, 0), e, 1e-3f);
  EXPECT_NEAR(source_row(out, 3, 199), 199.0f, 1e-3f);
  EXPECT_TRUE(testing::contains(log, "[Warp] 增高(腰下拉长): "));
}

TEST(LengthWarps, NoPoseStillLogsTheLegSteps) {
  testing::LogCapture log;
  const WorkingRgb image = row_index_image(8, 20);
  EXPECT_EQ(long_legs_warp(image, nullptr, 0.5f).data, image.data);
  EXPECT_TRUE(testing::contains(log, "[Warp] 长腿(髋下向底、裁底): "));
  EXPECT_EQ(waist_length_warp(image, nullptr, 0.5f).data, image.data);
  // Without a pose the waist step returns its copy before logging, while the leg step above does
  // write its line.
  EXPECT_FALSE(testing::contains(log, "[Warp] 腰部长度"));
}

}  // namespace
}  // namespace engine
