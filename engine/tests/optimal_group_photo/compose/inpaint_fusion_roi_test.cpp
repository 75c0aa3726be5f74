/*
 * Checks how one region of a photo is composed from face ops and retouch strokes. The region is
 * decoded from the base file, target boxes are moved into the region's coordinates, and strokes
 * are scaled from the space they were drawn in to the full photo before the origin is subtracted.
 * The fixture replaces the fusion with a double that records the target box, so positions can be
 * checked exactly. Plain tests cover the rounding of region edges and the stroke arithmetic.
 */
#include "optimal_group_photo/compose/inpaint_fusion_roi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_inpaint_roi.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// Every value goes through both functions: 5.9 starts at 5 but extends 6. Starts stop at 0 and
// extents at 1, so a region is never empty. NaN takes those lower limits, and values beyond 32
// bits take the largest one, since converting them directly would be undefined in C++.
TEST(InpaintRegionEdges, FlooredStartsAndRoundedUpExtentsWithinRange) {
  const struct {
    float value;
    uint32_t start;
    uint32_t extent;
  } cases[] = {
      {-3.7f, 0, 1}, {0.2f, 0, 1}, {0, 0, 1}, {5.9f, 5, 6}, {3.1f, 3, 4},
      {kNotANumber, 0, 1}, {5e9f, 4294967295u, 4294967295u}, {std::numeric_limits<float>::infinity(), 4294967295u,
                                                              4294967295u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inpaint_region_start(c.value), c.start) << c.value;
    EXPECT_EQ(inpaint_region_extent(c.value), c.extent) << c.value;
  }
}

// A region of a 64 × 48 photo; the fusion double paints its target box at 250 and records it.
class InpaintFusionRoiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_path_ = folder_.write("base.jpg", testing::encode_jpeg(testing::numbered_rgb8(64, 48), 0, 100));
    donor_path_ = folder_.write("donor.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 9, 9, 9), 0, 90));
    fusion_.fuse = [this](const std::string&, const Rgb8Image& base, const Rgb8Image&, const DetectedFace& target,
                          const OgpReplaceOp&) -> std::expected<FusedFaceResult, EngineError> {
      // Recorded before painting, so a test can see the box exactly as the fusion received it.
      boxes_.push_back(target.box);
      // The double does not clip: the box must be non-negative and lie within the base it is
      // given.
      const PasteRoi roi{uint32_t(target.box.x), uint32_t(target.box.y), uint32_t(target.box.width),
                         uint32_t(target.box.height)};
      Rgb8Image fused = base;
      for (uint32_t y = roi.y; y < roi.y + roi.height; ++y) {
        for (uint32_t x = roi.x; x < roi.x + roi.width; ++x) {
          for (uint32_t c = 0; c < 3; ++c) fused.pixels[(size_t{y} * base.width + x) * 3 + c] = 250;
        }
      }
      // Full weights, three a pixel, let the painted 250 reach the result unmixed.
      return FusedFaceResult{std::move(fused), roi,
                             RoiMask{roi.width, roi.height, std::vector<float>(size_t{roi.width} * roi.height * 3, 1)}};
    };
    fusion_.weights = [](const OgpReplaceOp&, const DetectedFace&, const Rgb8Image&, const std::string&,
                         PasteRoi) -> std::expected<RoiMask, EngineError> { return RoiMask{}; };
  }

  // The photo is 64 × 48 and the strokes' space 32 × 24, so stroke coordinates double. The spans
  // own nothing: ops and strokes must live until the compose call returns.
  InpaintFusionRoiRequest request(bridge::FaceBox roi, std::span<const OgpReplaceOp> ops,
                                  std::span<const OgpCloneStampStroke> strokes) const {
    return InpaintFusionRoiRequest{base_path_, unedited_path_, 64, 48, 32, 24, roi, ops, strokes};
  }

  OgpReplaceOp op_at(bridge::FaceBox box) const {
    OgpReplaceOp op;
    op.donor_image_path = donor_path_;
    op.target_face.box = box;
    // These points are fixed and fit the box (24, 12, 8, 8); a test with a box elsewhere needs
    // other points.
    op.target_face.landmarks = bridge::FaceLandmark{{26, 14}, {30, 14}, {28, 16}, {26, 18}, {30, 18}, std::nullopt};
    return op;
  }

  testing::TempFolder folder_;
  std::string base_path_;
  std::string donor_path_;
  // Left empty, restoring strokes read the base photo instead.
  std::string unedited_path_;
  ReplaceOpFusion fusion_;
  std::vector<bridge::FaceBox> boxes_;
};

TEST_F(InpaintFusionRoiTest, NothingToComposeGivesTheDecodedRegionUnchanged) {
  testing::LogCapture log;
  // Start and extent are rounded separately: x -3.7 becomes 0 and width 16.2 becomes 17, although
  // the right edge of the request lies at 12.5.
  const auto result = compose_inpaint_fusion_roi(request({-3.7f, 4, 16.2f, 12}, {}, {}), fusion_);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->origin_x, 0u);
  EXPECT_EQ(result->origin_y, 4u);
  EXPECT_EQ(result->width, 17u);
  EXPECT_EQ(result->height, 12u);
  // Decoding the same rectangle directly gives the reference, so the comparison holds whatever
  // JPEG loss the file has.
  const auto region = decode_inpaint_roi_jpeg(base_path_, 0, 4, 17, 12);
  ASSERT_TRUE(region);
  EXPECT_EQ(result->packed_rgba, clone_stamp_pack_rgba(region->image));
  EXPECT_EQ(result->jpeg_roi, region->decoded_from_roi);
  EXPECT_TRUE(log.lines_containing("fuse_export").empty());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(InpaintFusionRoiTest, AFaceLandsAtItsPositionInTheRegion) {
  // The box at (24, 12) less the region's origin (16, 8) must reach the fusion as (8, 4), its size
  // unchanged.
  const std::vector<OgpReplaceOp> ops{op_at({24, 12, 8, 8})};
  const auto result = compose_inpaint_fusion_roi(request({16, 8, 32, 24}, ops, {}), fusion_);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], (bridge::FaceBox{8, 4, 8, 8}));
  const auto image = unpack_packed_rgba(result->packed_rgba);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 32u);
  // Green: the photo's own green stays below 150.
  const auto at = [&](uint32_t x, uint32_t y) { return image->pixels[(size_t{y} * image->width + x) * 3 + 1]; };
  // The painted square covers x 8 to 15 and y 4 to 11. These are its opposite corners, and the two
  // pixels after them lie just outside.
  EXPECT_EQ(at(8, 4), 250);
  EXPECT_EQ(at(15, 11), 250);
  EXPECT_NE(at(16, 12), 250);
  EXPECT_NE(at(7, 3), 250);
}

// The missing file serves as a probe: composing succeeds as long as nothing tries to read it.
// Kinds 1, 3 and 4 need it and must fail, while 0 and 2 must not touch it.
TEST_F(InpaintFusionRoiTest, TheUneditedPhotoIsReadOnlyForRestoringStrokes) {
  const struct {
    const char* name;
    uint32_t kind;
    std::string unedited;
    bool succeeds;
  } cases[] = {
      {"clone", 0, "/missing/unedited.jpg", true},
      {"blur", 2, "/missing/unedited.jpg", true},
      {"restore", 1, "/missing/unedited.jpg", false},
      {"restore alias", 3, "/missing/unedited.jpg", false},
      {"restore dabs", 4, "/missing/unedited.jpg", false},
      {"restore from the base", 1, "", true},
  };
  for (const auto& c : cases) {
    // Must be set before request(), which passes the member on.
    unedited_path_ = c.unedited;
    // Doubled and moved by the origin (8, 8), the points (4, 4) and (8, 4) become (0, 0) and (8,
    // 0), so the stroke does lie in the region.
    const std::vector<OgpCloneStampStroke> strokes{{{4, 4, 8, 4}, 2, 10, 10, 1, 1, c.kind, 1}};
    const auto result = compose_inpaint_fusion_roi(request({8, 8, 16, 16}, {}, strokes), fusion_);
    EXPECT_EQ(result.has_value(), c.succeeds) << c.name;
  }
}

TEST(InpaintRegionStrokes, PointsScaleToFullSizeLessTheOriginAndAZeroSpaceCountsAsOne) {
  const std::string path = "/unused.jpg";
  const std::vector<OgpCloneStampStroke> strokes{{{1, 10, 2, 20}, 3, 4, 40, 0.5f, 0.25f, 2, 9}};
  // A width of 0 counts as 1, so x is multiplied by 6000 while y is multiplied by 4000 / 2000 = 2.
  // Point (1, 10) becomes (6000, 20), then loses the origin (100, 10).
  const InpaintFusionRoiRequest zero_width{path, path, 6000, 4000, 0, 2000, {}, {}, strokes};
  const auto moved = strokes_in_inpaint_region(zero_width, 100, 10);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].points, (std::vector<float>{6000 - 100, 20 - 10, 12000 - 100, 40 - 10}));
  // A radius has no direction, so it takes the mean of both factors and no origin.
  EXPECT_FLOAT_EQ(moved[0].brush_radius, 3 * (6000 + 2) / 2.0f);
  EXPECT_FLOAT_EQ(moved[0].source_x, 24000 - 100);
  EXPECT_FLOAT_EQ(moved[0].source_y, 80 - 10);
  EXPECT_EQ(moved[0].kind, 2u);
  EXPECT_EQ(moved[0].commit_seq, 9u);

  // The single scale is also a mean: 1500 × 4000 gives (4 + 1) / 2 = 2.5. Unlike the point scaling
  // above, a zero or NaN side here makes the whole scale 1.
  const struct {
    float width, height, scale;
  } scales[] = {{0, 2000, 1}, {3000, 0, 1}, {kNotANumber, 2000, 1}, {3000, 2000, 2}, {1500, 4000, 2.5f}};
  for (const auto& s : scales) {
    const InpaintFusionRoiRequest r{path, path, 6000, 4000, s.width, s.height, {}, {}, {}};
    EXPECT_FLOAT_EQ(inpaint_stroke_scale(r), s.scale) << s.width << " × " << s.height;
  }
}

}  // namespace
}  // namespace engine
