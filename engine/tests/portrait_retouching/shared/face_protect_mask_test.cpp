/*
 * Checks how the parsing masks of several faces become one image-sized protection grid, and how
 * such a grid then holds back a skin mask. A helper builds faces whose masks are constant, so the
 * expected numbers depend only on the affine, the class and the value. The first three tests
 * follow the grid's extent, the faces that contribute nothing and the merging of overlapping
 * faces. The last two feed constant or single-pixel grids to the two body mask functions, which
 * treat low values differently.
 */
#include "portrait_retouching/shared/face_protect_mask.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

constexpr std::size_t kProtectTestMaskSize = 512 * 512;

// The affine is row-major, {a, b, tx, c, d, ty}, and maps face space to the image. Its length is
// not checked here, so a row can pass an unusable one.
RetouchFace protect_test_face(std::vector<float> affine, std::vector<uint32_t> classes, float value) {
  FaceParsingEntry entry;
  entry.affine = std::move(affine);
  for (uint32_t id : classes) entry.masks[id] = std::vector<float>(kProtectTestMaskSize, value);
  RetouchFace face;
  face.parsing = std::move(entry);
  return face;
}

// With the shift (100, 50) the 512-pixel square covers columns 100 to 611 and rows 50 to 561.
// Widened by 17 it spans columns 83 to 628 and rows 33 to 578, and the smaller image cuts the far
// ends to 599 and 559.
TEST(FaceProtectMask, TheRegionIsTheFaceSquareWidenedBySeventeen) {
  struct Case {
    uint32_t width;
    uint32_t height;
    std::size_t lastColumn;  // inclusive ends of the region
    std::size_t lastRow;
  };
  for (const Case& c : {Case{1000, 800, 628, 578}, Case{600, 560, 599, 559}}) {
    SCOPED_TRACE(c.width);
    const std::vector<RetouchFace> faces{protect_test_face({1, 0, 100, 0, 1, 50}, {1, 5}, 1.0f)};
    const auto mask = face_protect_mask(faces, c.width, c.height);
    ASSERT_TRUE(mask.has_value());
    ASSERT_EQ(mask->rows, c.height);
    ASSERT_EQ(mask->cols, c.width);
    EXPECT_EQ(mask->at(300, 82), 0.0f);
    EXPECT_GT(mask->at(300, 83), 0.0f);
    EXPECT_GT(mask->at(300, c.lastColumn), 0.0f);
    EXPECT_EQ(mask->at(32, 300), 0.0f);
    EXPECT_GT(mask->at(33, 300), 0.0f);
    EXPECT_GT(mask->at(c.lastRow, 300), 0.0f);
    // Where the region reaches the image border there is no column beyond it to read.
    if (c.lastColumn + 1 < c.width) {
      EXPECT_EQ(mask->at(300, c.lastColumn + 1), 0.0f);
    }
    if (c.lastRow + 1 < c.height) {
      EXPECT_EQ(mask->at(c.lastRow + 1, 300), 0.0f);
    }
    EXPECT_NEAR(mask->at(300, 300), 1.0f, 1e-5f);
    for (float v : mask->values) EXPECT_LE(v, 1.0f + 1e-5f);
  }
}

// A face is skipped for an affine without six values, a determinant as small as 1e-4 × 1e-4 =
// 1e-8, no listed class, or no parsing. When no face is left the result is an empty optional, not
// a grid of zeros.
TEST(FaceProtectMask, FacesWithoutAUsableAffineOrClassAreIgnored) {
  struct Case {
    const char* name;
    RetouchFace face;
  };
  const std::vector<Case> cases{
      {"five values", protect_test_face({1, 0, 100, 0, 1}, {1}, 1.0f)},
      {"singular", protect_test_face({1e-4f, 0, 100, 0, 1e-4f, 50}, {1}, 1.0f)},
      {"other classes", protect_test_face({1, 0, 100, 0, 1, 50}, {0, 9, 14, 17}, 1.0f)},
      {"no parsing", RetouchFace{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RetouchFace> faces{c.face};
    EXPECT_FALSE(face_protect_mask(faces, 800, 700).has_value());
  }
  // An image without columns leaves an empty region: nothing is built for it.
  const std::vector<RetouchFace> usable{protect_test_face({1, 0, 100, 0, 1, 50}, {1}, 1.0f)};
  EXPECT_FALSE(face_protect_mask(usable, 0, 700).has_value());
  // A face far off to the right still widens a strip at the right edge, all zero.
  const std::vector<RetouchFace> outside{protect_test_face({1, 0, 5000, 0, 1, 50}, {1}, 1.0f)};
  const auto strip = face_protect_mask(outside, 800, 700);
  // A present grid therefore does not imply that any pixel is protected.
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(*std::max_element(strip->values.begin(), strip->values.end()), 0.0f);
}

TEST(FaceProtectMask, OverlappingFacesTakeTheLargerSample) {
  const RetouchFace low = protect_test_face({1, 0, 10, 0, 1, 10}, {2}, 0.3f);
  const RetouchFace high = protect_test_face({1, 0, 10, 0, 1, 10}, {3}, 0.6f);
  // These point into the optionals of the two faces, which must outlive the call.
  const std::vector<const FaceParsingEntry*> entries{&*low.parsing, &*high.parsing};
  const FloatGrid region = expand_combine_cpu(entries, kFaceProtectClasses, 0, 0, 30, 20);
  // Row 15, column 20 lies inside both squares; adding the samples would give 0.9.
  EXPECT_EQ(region.at(15, 20), 0.6f);
  EXPECT_EQ(region.at(5, 5), 0.0f);  // before the face square
}

// Protection scales skin by 1 - protect: 0.6 × 0.5 = 0.3 survives, but 0.3 × 0.5 = 0.15 ends as 0.
// Protection above 1 makes the product negative, which also ends as 0.
TEST(BodyMask, ThresholdAndProtection) {
  struct Case {
    float skin;
    std::optional<float> protect;
    float body;
  };
  for (const Case& c : {Case{0.19f, std::nullopt, 0.0f}, Case{0.6f, 0.5f, 0.3f}, Case{0.3f, 0.5f, 0.0f},
                        Case{0.8f, 1.5f, 0.0f}, Case{0.7f, std::nullopt, 0.7f}}) {
    SCOPED_TRACE(c.skin);
    // On a constant grid averaging changes nothing, so every pixel shows the arithmetic alone.
    const FloatGrid skin(12, 14, c.skin);
    std::optional<FloatGrid> protect;
    if (c.protect) protect = FloatGrid(12, 14, *c.protect);
    for (float v : blur_mask(protect, skin).values) EXPECT_NEAR(v, c.body, 1e-6f);
  }
}

// Unlike the previous function, this one keeps 0.19 and 0.15. Negative protection is not raised to
// 0 first: 0.6 × 1.5 = 0.9.
TEST(BodyMask, SkinStepsKeepLowValuesUnblurred) {
  struct Case {
    float skin;
    std::optional<float> protect;
    float body;
  };
  for (const Case& c : {Case{0.19f, std::nullopt, 0.19f}, Case{0.3f, 0.5f, 0.15f}, Case{0.8f, 1.5f, 0.0f},
                        Case{0.6f, -0.5f, 0.9f}}) {
    SCOPED_TRACE(c.skin);
    FloatGrid skin(6, 7, 0.0f);
    skin.at(3, 3) = c.skin;
    std::optional<FloatGrid> protect;
    if (c.protect) protect = FloatGrid(6, 7, *c.protect);
    const FloatGrid body = body_skin_mask(protect, skin);
    EXPECT_NEAR(body.at(3, 3), c.body, 1e-6f);
    EXPECT_EQ(body.at(3, 2), 0.0f);  // no blur spreads the value
  }
}

}  // namespace
}  // namespace engine
