#include "optimal_group_photo/compose/fuse_face_for_op.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "live_portrait/face_crop.h"
#include "optimal_group_photo/compose/landmark_fusion.h"
#include "optimal_group_photo/landmark_points.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

TEST(KeepMinSpan, GrowsToThirtyTwoInsideThePhoto) {
  struct Case {
    int64_t lo, hi, size, want_lo, want_hi;
  };
  for (const Case c : {Case{10, 100, 200, 10, 100}, Case{190, 200, 200, 168, 200}, Case{40, 45, 200, 40, 72},
                       Case{0, 5, 20, 0, 20}, Case{-5, 250, 200, 0, 200}}) {
    int64_t lo = c.lo, hi = c.hi;
    keep_min_span(lo, hi, c.size);
    EXPECT_EQ(lo, c.want_lo) << c.lo << ".." << c.hi << " in " << c.size;
    EXPECT_EQ(hi, c.want_hi) << c.lo << ".." << c.hi << " in " << c.size;
  }
}

TEST(MaskPasteRect, BoxAboveTwoPercentGrownByFortyOrNothing) {
  std::vector<float> mask(512 * 512, 0.02f);  // at the level, not above
  EXPECT_FALSE(mask_paste_rect(mask, kIdentityMatrix3, 1000, 1000).has_value());
  mask[size_t{100} * 512 + 200] = 0.03f;
  mask[size_t{150} * 512 + 260] = 0.5f;
  EXPECT_EQ(mask_paste_rect(mask, kIdentityMatrix3, 1000, 1000), (PasteRoi{160, 60, 141, 131}));
  // Near the right edge of a narrow photo the rectangle keeps 32 pixels by moving its origin back.
  EXPECT_EQ(mask_paste_rect(mask, Matrix3{1, 0, 40, 0, 1, 0, 0, 0, 1}, 215, 1000), (PasteRoi{183, 60, 32, 131}));
  EXPECT_EQ(mask_paste_rect(mask, kIdentityMatrix3, 0, 10), (PasteRoi{0, 0, 0, 10}));
  EXPECT_FALSE(mask_paste_rect(std::vector<float>(10, 1.0f), kIdentityMatrix3, 100, 100).has_value());
}

TEST(FuseFaceForOp, ExpressionEditWithoutControlsFails) {
  OgpReplaceOp op;
  op.fusion_mode = kFusionModeExpression;
  const Rgb8Image image = testing::solid_rgb8(16, 16, 1, 2, 3);
  const auto fused = fuse_face_for_op("/b.jpg", image, image, DetectedFace{}, op);
  ASSERT_FALSE(fused);
  EXPECT_EQ(fused.error().message, "表情编辑缺少 expression_controls");
}

// 106 points of a face centred at (cx, cy): a ring for the outline, the eye anchors and the mouth points set.
DetectedFace drawn_face(float cx, float cy, float r, float eye_gap) {
  DetectedFace face;
  face.box = {cx - r, cy - r, 2 * r, 2 * r};
  face.score = 0.9f;
  bridge::FaceLandmark landmarks;
  std::vector<bridge::Point2F> points;
  for (int i = 0; i < 106; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * float(i) / 106.0f;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  for (int i : {33, 35, 39, 40}) points[size_t(i)] = {cx - eye_gap / 2, cy - r * 0.3f};
  for (int i : {87, 89, 93, 94}) points[size_t(i)] = {cx + eye_gap / 2, cy - r * 0.3f};
  for (int i : {52, 61}) points[size_t(i)] = {cx, cy + r * 0.5f};
  landmarks.points = points;
  face.landmarks = landmarks;
  return face;
}

TEST(FuseFaceForOp, LandmarkFusionChangesOnlyItsRectangle) {
  const Rgb8Image base = testing::solid_rgb8(240, 200, 200, 150, 120);
  const Rgb8Image donor = testing::solid_rgb8(240, 200, 60, 90, 160);
  for (const bool eyes_only : {false, true}) {
    OgpReplaceOp op;
    op.fusion_mode = kFusionModeLandmark;
    op.replace_eyes_only = eyes_only;
    op.face_sharpen_amount = NAN;
    op.donor_face = drawn_face(120, 100, 40, 30);
    const auto fused = fuse_face_for_op("/b.jpg", base, donor, drawn_face(120, 100, 40, 30), op);
    ASSERT_TRUE(fused) << fused.error().message;
    EXPECT_FALSE(fused->alpha.has_value());
    const PasteRoi roi = fused->roi;
    ASSERT_LE(roi.x + roi.width, base.width);
    ASSERT_LE(roi.y + roi.height, base.height);
    size_t changed = 0;
    for (uint32_t y = 0; y < base.height; ++y) {
      for (uint32_t x = 0; x < base.width; ++x) {
        const size_t i = (size_t{y} * base.width + x) * 3;
        const bool same = std::equal(base.pixels.begin() + i, base.pixels.begin() + i + 3, fused->fused_image.pixels.begin() + i);
        const bool inside = x >= roi.x && x < roi.x + roi.width && y >= roi.y && y < roi.y + roi.height;
        if (!inside) {
          EXPECT_TRUE(same) << x << "," << y;
        }
        changed += same ? 0 : 1;
      }
    }
    EXPECT_GT(changed, 0u) << "eyes only " << eyes_only;
  }
}

TEST(LandmarkFusionWeights, OpenTheDonorOnlyWhenItsPixelsAreRead) {
  const Rgb8Image base = testing::solid_rgb8(240, 200, 200, 150, 120);
  const Rgb8Image donor = testing::solid_rgb8(240, 200, 60, 90, 160);
  DetectedFace bare;
  bare.box = {100, 80, 40, 40};
  struct Case {
    bool eyes_only, donor_points, open_fails;
    int opens;
    std::string error;  // empty: weights over the rectangle
  };
  for (const Case& c : {Case{false, true, true, 0, ""}, Case{true, true, false, 1, ""},
                        Case{true, true, true, 1, "donor unreadable"},
                        Case{false, false, false, 1, missing_landmarks_106_error(kDonorFaceLabel).message}}) {
    OgpReplaceOp op;
    op.fusion_mode = kFusionModeLandmark;
    op.replace_eyes_only = c.eyes_only;
    op.donor_face = c.donor_points ? drawn_face(120, 100, 40, 30) : bare;
    int opens = 0;
    const OpenDonorFn open = [&]() -> std::expected<Rgb8Image, EngineError> {
      ++opens;
      if (c.open_fails) return std::unexpected(EngineError{"donor unreadable", {}});
      return donor;
    };
    const PasteRoi roi{60, 40, 120, 120};
    const auto weights = landmark_fusion_weights(base, open, drawn_face(120, 100, 40, 30), op, roi);
    EXPECT_EQ(opens, c.opens) << c.eyes_only << c.donor_points;
    if (!c.error.empty()) {
      ASSERT_FALSE(weights);
      EXPECT_EQ(weights.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(weights) << weights.error().message;
    EXPECT_EQ(weights->width, roi.width);
    EXPECT_EQ(weights->height, roi.height);
    EXPECT_GT(*std::max_element(weights->values.begin(), weights->values.end()), 0.5f);
  }
}

TEST(FuseFaceForOp, LandmarkFusionWithoutPointsOrModelNamesTheFace) {
  const Rgb8Image image = testing::solid_rgb8(64, 64, 1, 2, 3);
  OgpReplaceOp op;
  op.fusion_mode = kFusionModeLandmark;
  DetectedFace face;
  face.box = {10, 10, 20, 20};
  const auto fused = fuse_face_for_op("/b.jpg", image, image, face, op);
  ASSERT_FALSE(fused);
  EXPECT_EQ(fused.error().message, missing_landmarks_106_error("底图目标脸").message);
}

}  // namespace
}  // namespace engine
