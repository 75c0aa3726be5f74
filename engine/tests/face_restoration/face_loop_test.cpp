// The per-face steps before the model: the refinement square, the five points, alignment skips in the loop.
#include <gtest/gtest.h>

#include "face_restoration/face_alignment.h"
#include "face_restoration/face_restoration_fixture.h"
#include "face_restoration/restore_faces.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

TEST(RefinementSquare, CoversTheBoxAndStaysInside) {
  struct Case {
    FaceBox box;
    uint32_t width, height;
    SquareRegion expected;
  };
  // The square is centred on the box, then shifted inside the image. Box (100, 100, 20, 30) has
  // its centre at (110, 115); with side 62 the corner is (79, 84). At the left edge 12 - 31 = -19
  // becomes 0, and at the bottom right the corner is held at 1000 - 62 = 938 and 800 - 62 = 738.
  // In the 200 pixel high image the side is cut to 200, giving x = 160 - 100 = 60.
  const std::vector<Case> cases{
      {{100, 100, 20, 30}, 1000, 800, {79, 84, 62}},
      {{300, 300, 200, 100}, 1000, 800, {200, 150, 400}},
      // Near the left edge: the square starts at 0 and keeps its side.
      {{2, 100, 20, 30}, 1000, 800, {0, 84, 62}},
      // Near the bottom right corner.
      {{980, 790, 20, 30}, 1000, 800, {938, 738, 62}},
      // At least 48, at most the image's shorter side.
      {{10, 10, 4, 4}, 1000, 800, {0, 0, 48}},
      {{10, 10, 300, 300}, 1000, 200, {60, 0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.box));
    EXPECT_EQ(refinement_square(c.box, c.width, c.height), c.expected);
  }
}

class FaceLoopTest : public FaceRestorationModelsTest {};

// The first half must run before load_landmarks(), while the runtime has no landmark model; the
// log line is what shows which source the points came from.
TEST_F(FaceLoopTest, WithoutTheLandmarkModelTheDetectorsPointsAreUsed) {
  const Rgb8Image photo = red_face_photo(800, 600, {{400, 300, 30}});
  const DetectedFace face = face_with_points(400, 300, 40);
  LogCapture log;
  const auto points = face_five_points(photo, face);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->left_eye, face.landmarks->left_eye);
  EXPECT_EQ(points->right_mouth, face.landmarks->right_mouth);
  EXPECT_FALSE(contains(log, "对齐使用 106 点精修五点"));

  load_landmarks();
  const auto refined = face_five_points(photo, face);
  ASSERT_TRUE(refined);
  EXPECT_NE(refined->left_eye, face.landmarks->left_eye);
  EXPECT_TRUE(contains(log, "对齐使用 106 点精修五点"));

  // The detector's points are required even with the landmark model loaded: without them the call
  // fails instead of falling back to the refinement.
  DetectedFace without = face;
  without.landmarks.reset();
  EXPECT_EQ(face_five_points(photo, without).error().text(), "人脸没有关键点信息");
}

TEST_F(FaceLoopTest, FacesThatCannotBeAlignedAreSkippedAndTheOthersRestored) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  const Rgb8Image photo = red_face_photo(900, 600, {{200, 300, 30}, {650, 300, 30}});
  DetectedFace degenerate = face_with_points(200, 300, 40);
  FaceLandmark& l = *degenerate.landmarks;
  // Five identical points have no extent, so no scale or rotation can be worked out from them and
  // the transform fails as degenerate.
  l.right_eye = l.nose = l.left_mouth = l.right_mouth = l.left_eye;
  DetectedFace no_points = face_with_points(450, 100, 40);
  no_points.landmarks.reset();
  LogCapture log;
  const auto result =
      restore_face_list(*model, photo, {degenerate, no_points, face_with_points(650, 300, 40)}, 1.0f, false, false);
  ASSERT_TRUE(result) << result.error().text();
  // Faces are numbered from 1 by their place in the input, and skipped ones keep their number: the
  // restored face is logged as 3, not as 1.
  EXPECT_EQ(log.lines_containing("[fr_perf] 人脸 #1 对齐失败: 无法计算仿射变换：源点退化").size(), 1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] 人脸 #2 对齐失败: 人脸没有关键点信息").size(), 1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] face#3 完成").size(), 1u);
  // Only the third face's surroundings changed (weight 1 gives the negative).
  auto at = [&](const Rgb8Image& image, uint32_t x, uint32_t y) { return image.pixels[(size_t(y) * image.width + x) * 3]; };
  EXPECT_EQ(at(result->canvas, 200, 300), at(photo, 200, 300));
  EXPECT_NE(at(result->canvas, 650, 300), at(photo, 650, 300));

  // A single restored face makes the call succeed; when none is left it returns an error rather
  // than an unchanged photo.
  const auto none = restore_face_list(*model, photo, {degenerate, no_points}, 1.0f, false, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "未能成功处理任何人脸");
}

}  // namespace
}  // namespace engine::testing
