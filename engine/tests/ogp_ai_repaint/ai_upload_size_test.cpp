/*
 * Checks which upload size is picked for a picture and which error text a selection gets when its
 * size is refused. Where a whole-number scale fits, both sides use it: 48 × 17 = 816, 400 × 3 =
 * 1200, 7680 / 2 = 3840. Otherwise a search decides, and kind none means that no size was found.
 */
#include "ogp_ai_repaint/ai_upload_size.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct UploadPickCase {
  uint32_t width, height;
  UploadSizePick expected;
};

TEST(PickUploadSize, ExactScalesFirstThenTheSearchThenNone) {
  for (const auto& c : {UploadPickCase{48, 48, {816, 816, UploadSizeKind::enlarge}},
                        UploadPickCase{3840, 1296, {3840, 1296, UploadSizeKind::same}},
                        UploadPickCase{100, 400, {0, 0, UploadSizeKind::none}},
                        UploadPickCase{400, 288, {1200, 864, UploadSizeKind::enlarge}},
                        UploadPickCase{7680, 4320, {3840, 2160, UploadSizeKind::shrink}},
                        UploadPickCase{0, 0, {816, 816, UploadSizeKind::enlarge}}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const UploadSizePick pick = pick_upload_size(c.width, c.height);
    EXPECT_EQ(pick.kind, c.expected.kind);
    if (c.expected.kind != UploadSizeKind::none) {
      EXPECT_EQ(pick.width, c.expected.width);
      EXPECT_EQ(pick.height, c.expected.height);
    }
  }
}

TEST(PickUploadSize, WithoutAnExactScaleTheSearchKeepsTheLeastAspectError) {
  // 1001 × 701 has no exact multiple-of-16 scale within 64/64; the search returns a valid size near it.
  const UploadSizePick pick = pick_upload_size(1001, 701);
  // The search result is held to the strict size rule and not to exact numbers.
  ASSERT_NE(pick.kind, UploadSizeKind::none);
  EXPECT_TRUE(is_strict_ai_size(pick.width, pick.height)) << pick.width << "x" << pick.height;
}

TEST(SelectionSizeError, TooSmallOrTheAspectWithOneDecimal) {
  // The ratios fit sides rounded up to a multiple of 16, with 16 as the least: 10 × 200 becomes 16
  // × 208, and 208 / 16 = 13.0.
  EXPECT_EQ(selection_size_error(10, 200), "OGP_AI_SIZE:selection_aspect:13.0");
  EXPECT_EQ(selection_size_error(40, 40), "OGP_AI_SIZE:selection_too_small");
  // By the same rounding 0 × 50 becomes 16 × 64, hence 4.0.
  EXPECT_EQ(selection_size_error(0, 50), "OGP_AI_SIZE:selection_aspect:4.0");
  // A ratio of exactly 3 passes the aspect check, so the size is what gets reported.
  EXPECT_EQ(selection_size_error(48, 16), "OGP_AI_SIZE:selection_too_small");
}

}  // namespace
}  // namespace engine
