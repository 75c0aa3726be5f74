/*
 * Checks, with hand-made boxes and points instead of a model, when two point sets count as one
 * face standing still and which detection overlaps an anchor best. A last test runs
 * identity_enhance without a loaded detector and expects its input back along with a warning.
 */
#include "optimal_group_photo/compose/identity_enhance.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

DetectedFace boxed_face(float x, float y, float w, float h) {
  DetectedFace face;
  face.box = {x, y, w, h};
  return face;
}

// A face's points: the corners of its box and its middle.
std::vector<FacePoint> box_points(float x, float y, float w, float h) {
  // The points span exactly the box, so moving or resizing the box moves or resizes the point set
  // by the same amount.
  return {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}, {x + w / 2, y + h / 2}};
}

TEST(IdentityPoints, PointsFoundAgainServeOnlyWhereTheFaceStoodAtItsSize) {
  // Sides of 190 and 160 give the table its numbers: a fifth of the width is 38 (850 to 888), a
  // third is 63 (to 913), and a third of the height is 53 (590 to 643). The resized boxes keep the
  // middle near (945, 670), so they test size alone. The cases bracket the limits without fixing
  // them: shifts between a fifth and a third, growth between 1.2 and 1.5.
  const std::vector<FacePoint> before = box_points(850, 590, 190, 160);
  struct Case {
    const char* what;
    std::vector<FacePoint> found;
    bool alike;
  };
  const std::vector<Case> cases{
      {"the same points", before, true},
      {"moved a fifth of the width", box_points(888, 590, 190, 160), true},
      {"moved a third of the width", box_points(913, 590, 190, 160), false},
      {"moved a third of the height", box_points(850, 643, 190, 160), false},
      {"a fifth larger", box_points(831, 574, 228, 192), true},
      {"half as large again", box_points(802, 550, 285, 240), false},
      {"half as large", box_points(897, 630, 95, 80), false},
      {"fallen apart over the photo", box_points(234, 361, 1287, 1193), false},
      {"none found", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(points_stand_alike(c.found, before), c.alike) << c.what;
}

TEST(IdentityRematch, PicksTheHighestOverlapAndReportsIt) {
  // An area of 10000 lets a detection inside the anchor have its own area over 10000 as its
  // overlap.
  const FaceBox anchor{0, 0, 100, 100};
  struct Case {
    std::vector<DetectedFace> detections;
    std::optional<size_t> index;
    float iou;
  };
  // 100 × 38 over the anchor: 3800 / 10000 = 0.38; 100 × 19 alone: 0.19.
  const std::vector<Case> cases{
      {{}, std::nullopt, 0},
      {{boxed_face(200, 200, 10, 10)}, std::nullopt, 0},
      {{boxed_face(0, 0, 100, 19)}, 0, 0.19f},
      {{boxed_face(0, 0, 100, 20), boxed_face(0, 0, 100, 38), boxed_face(0, 0, 100, 38)}, 1, 0.38f},
      {{boxed_face(0, 0, 0, 0)}, std::nullopt, 0},
  };
  // No overlap counts as no match, as does an empty box. Of the two equal detections at 0.38 the
  // earlier one, index 1, wins.
  for (const Case& c : cases) {
    const auto match = rematch_face(c.detections, anchor);
    ASSERT_EQ(match.has_value(), c.index.has_value());
    if (!match) continue;
    EXPECT_EQ(match->first, *c.index);
    EXPECT_NEAR(match->second, c.iou, 1e-6f);
  }
  // rematch_face reports 0.19 although it lies below the minimum, so the caller has to apply the
  // limit. It lies above 0.19 and no higher than 0.20.
  EXPECT_LT(rematch_iou(boxed_face(0, 0, 100, 19).box, anchor), kIdentityRematchMinIou);
  EXPECT_GE(rematch_iou(boxed_face(0, 0, 100, 20).box, anchor), kIdentityRematchMinIou);
}

TEST(IdentityEnhance, WithoutTheDetectorKeepsTheSmartResultAndWarns) {
  testing::LogCapture log;
  // The mask holds three weights a pixel: 3 × 4 × 3 = 36.
  FusedFaceResult smart{testing::numbered_rgb8(12, 10), PasteRoi{1, 2, 3, 4}, RoiMask{3, 4, std::vector<float>(36, 1)}};
  // Copied beforehand, because smart is moved into the call.
  const Rgb8Image expected = smart.fused_image;
  const auto out = identity_enhance(std::move(smart), expected, testing::solid_rgb8(8, 8, 1, 2, 3),
                                    boxed_face(2, 2, 5, 5), OgpReplaceOp{});
  // A failed detection is no error here: the smart result comes through with its pixels and
  // rectangle intact.
  ASSERT_TRUE(out);
  EXPECT_EQ(out->fused_image.pixels, expected.pixels);
  EXPECT_EQ(out->roi, (PasteRoi{1, 2, 3, 4}));
  EXPECT_TRUE(testing::contains(log, "[ogp] identity_enhance: 跳过贴脸，保留智能替换结果；中间图检测失败: 人脸检测模型未加载"));
}

}  // namespace
}  // namespace engine
