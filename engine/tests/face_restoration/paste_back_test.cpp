// The paste-back: its region around the face square, the masks, the blend and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "face_restoration/paste_geometry.h"
#include "face_restoration/paste_masks.h"
#include "face_restoration/paste_restored_face.h"
#include "face_restoration/face_restoration_fixture.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::LogCapture;

// A grey image with three bytes per pixel. The width is widened to size_t before the
// multiplication, so the byte count is not computed in 32 bits.
Rgb8Image uniform(uint32_t width, uint32_t height, uint8_t value) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, value)};
}

// The identity moved so that the face square's corner sits at photo (x, y).
AffineMatrix square_at(float x, float y) { return {1, 0, -x, 0, 1, -y}; }

// The expected regions show a padding of 112 pixels at fidelity 1 and 240 at fidelity 0. For the
// square at (800, 600) that gives a corner of 800 - 112 = 688 and 600 - 112 = 488, and a side of
// 512 + 2 * 112 = 736. At the origin the left and top padding falls off the photo, which leaves
// 512 + 112 = 624 or 512 + 240 = 752.
TEST(PasteGeometry, PadsTheFaceSquareMoreForALowerFidelity) {
  struct Case {
    // Maps photo coordinates to face coordinates, so a square placed at photo x = 800 has a
    // translation of -800.
    AffineMatrix matrix;
    float weight;
    uint32_t width, height;
    PasteRegion expected;
  };
  const std::vector<Case> cases{
      {kIdentityAffine, 1.0f, 2000, 2000, {0, 0, 624, 624}},
      {kIdentityAffine, 0.0f, 2000, 2000, {0, 0, 752, 752}},
      {square_at(800, 600), 1.0f, 2000, 2000, {688, 488, 736, 736}},
      // Cut by the photo's edge: the region stops there.
      {square_at(1700, 100), 1.0f, 2000, 2000, {1588, 0, 412, 724}},
      // Beyond the right and the left edge: one column, at the last and at the first.
      {square_at(3000, 0), 1.0f, 2000, 2000, {1999, 0, 1, 624}},
      {square_at(-3512, 0), 1.0f, 2000, 2000, {0, 0, 1, 624}},
      // A singular matrix places the square at the origin.
      {{0, 0, 5, 0, 0, 5}, 1.0f, 2000, 2000, {0, 0, 624, 624}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.matrix) + " w=" + std::to_string(c.weight));
    const PasteGeometry g = paste_geometry(c.matrix, 512, c.weight, c.width, c.height);
    EXPECT_EQ(g.region, c.expected);
  }
}

// region_to_face takes coordinates counted from the region's corner, while the matrix takes photo
// coordinates. Both must land on the same face point, so the corner's offset has to be folded into
// the translation. A matrix with rotation and scale shows a mix-up of x and y that a plain shift
// would hide.
TEST(PasteGeometry, TheRegionAffineSamplesTheFaceAtThePhotoPixel) {
  const AffineMatrix m{0.5f, -0.25f, 10, 0.25f, 0.5f, -30};
  const PasteGeometry g = paste_geometry(m, 512, 0.7f, 4000, 3000);
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {17.0f, 3.0f}, {200.0f, 90.0f}}) {
    const float px = static_cast<float>(g.region.x0) + x;
    const float py = static_cast<float>(g.region.y0) + y;
    const RegionAffine& a = g.region_to_face;
    EXPECT_NEAR(a[0] * x + a[1] * y + a[2], m[0] * px + m[1] * py + m[2], 1e-3);
    EXPECT_NEAR(a[3] * x + a[4] * y + a[5], m[3] * px + m[4] * py + m[5], 1e-3);
  }
}

TEST(SoftMaskPlan, GrowsWithTheFaceAndALowerFidelity) {
  // The window padding is the sum of the erosion, the kernel and 4 spare pixels: 49 + 51 + 4 =
  // 104.
  const SoftMaskPlan plan = soft_mask_plan(90000, 1.625);  // w = 0.5
  EXPECT_EQ(plan.erode_size, 49u);
  EXPECT_EQ(plan.kernel, 51u);
  EXPECT_EQ(plan.window_pad, 49u + 51u + 4u);
  // A tiny face still erodes and blurs a little: r at least 2, the kernel odd.
  const SoftMaskPlan tiny = soft_mask_plan(4, 1.0);
  EXPECT_EQ(tiny.erode_size, 2u);
  EXPECT_EQ(tiny.kernel, 3u);
}

// The set square covers rows and columns 20 to 99, and at() takes the row first. Column 22 lies
// two pixels inside the left edge, where erosion and blur have to hold the mask below its value at
// column 40, well inside.
TEST(SoftMask, IsZeroOutsideTheErodedFaceAndRisesInside) {
  FloatGrid edge(120, 120);
  for (size_t y = 20; y < 100; ++y)
    for (size_t x = 20; x < 100; ++x) edge.at(y, x) = 1.0f;
  const FloatGrid soft = soft_mask_from_edge(edge, 1.0);
  EXPECT_EQ(soft.at(5, 5), 0.0f);
  EXPECT_GT(soft.at(60, 60), 0.99f);
  EXPECT_LT(soft.at(60, 22), soft.at(60, 40));
  // A mask with nothing set has no face to erode, and comes back as zeros of the same size.
  EXPECT_EQ(soft_mask_from_edge(FloatGrid(8, 8), 1.0).values, FloatGrid(8, 8).values);
}

// With the photo at 100 and the restored face at 200, a soft value of 0.25 gives 100 * 0.75 + 200
// * 0.25 = 125. The edge mask acts as a gate and not as a second weight: at 0.5 it still leaves
// the photo's 100, even with a soft value of 1.
TEST(BlendRestoredRows, MixesByTheSoftMaskWhereTheEdgeMaskIsSet) {
  struct Case {
    float edge, soft;
    uint8_t expected;
  };
  for (const Case& c : {Case{1, 0.5f, 150}, Case{1, 0.25f, 125}, Case{0, 1, 100}, Case{0.5f, 1, 100},
                        Case{1, 1, 200}, Case{1, 0, 100}}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair{c.edge, c.soft}));
    Rgb8Image photo = uniform(3, 2, 100);
    const Rgb8Image warped = uniform(1, 1, 200);
    // The region is the single pixel at column 1, row 1 of a photo 3 wide and 2 high.
    blend_restored_rows(photo, {1, 1, 1, 1}, 1, 1, warped, FloatGrid(1, 1, c.edge), FloatGrid(1, 1, c.soft));
    EXPECT_EQ(photo.pixels[(1 * 3 + 1) * 3], c.expected);
    // The photo has 3 * 2 * 3 = 18 bytes. A blend that takes effect changes the three bytes of one
    // pixel and must leave the other 15, so a write outside the region shows up here.
    EXPECT_EQ(std::count(photo.pixels.begin(), photo.pixels.end(), 100), c.expected == 100 ? 18 : 15);
  }
}

class PasteRestoredFaceTest : public testing::FaceRestorationModelsTest {};

// The region shrinks to one column at the photo's edge, and that column maps to face x = 1999 -
// 3000 = -1001 or 0 + 3512 = 3512, both outside the 512-pixel face. The edge mask therefore sums
// to zero, which counts as success with a warning, not as an error.
TEST_F(PasteRestoredFaceTest, AFaceBeyondEitherSideLeavesThePhotoWithAWarning) {
  for (const float x : {3000.0f, -3512.0f}) {
    SCOPED_TRACE(x);
    Rgb8Image photo = uniform(2000, 2000, 90);
    const Rgb8Image before = photo;
    LogCapture log;
    ASSERT_TRUE(paste_restored_face(photo, 512, uniform(512, 512, 250), square_at(x, 0), 1.0f, false, 1));
    EXPECT_EQ(photo.pixels, before.pixels);
    EXPECT_EQ(log.lines_containing("[fr_perf] face#1 blend mask 近乎全零 edge_sum=0.0000").size(), 1u);
  }
}

// The region is at least one column wide, so on a photo without columns it comes out as 1x40 and
// does not fit. The paste has to notice this before it touches pixels, and still reports success.
TEST_F(PasteRestoredFaceTest, APhotoOfWidthZeroIsSkipped) {
  Rgb8Image photo{0, 40, {}};
  LogCapture log;
  ASSERT_TRUE(paste_restored_face(photo, 512, uniform(512, 512, 250), kIdentityAffine, 1.0f, false, 2));
  EXPECT_EQ(log.lines_containing("[fr_perf] face#2 blend 跳过：roi@(0,0) 1x40 超出画布 0x40").size(), 1u);
}

TEST_F(PasteRestoredFaceTest, ChangesOnlyTheRegionAndLogsNoParsingTimeWithoutUseParse) {
  Rgb8Image photo = uniform(1500, 1200, 90);
  const AffineMatrix m = square_at(500, 400);
  LogCapture log;
  ASSERT_TRUE(paste_restored_face(photo, 512, uniform(512, 512, 250), m, 1.0f, false, 1));
  // The geometry is computed again with the same arguments as the paste, so the test follows the
  // region's bounds: 500 - 112 = 388 and 400 - 112 = 288, with the full side of 736.
  const PasteRegion r = paste_geometry(m, 512, 1.0f, 1500, 1200).region;
  size_t changed = 0;
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      const bool differs = photo.pixels[(static_cast<size_t>(y) * photo.width + x) * 3] != 90;
      const bool inside = x >= r.x0 && x < r.x0 + r.width && y >= r.y0 && y < r.y0 + r.height;
      if (differs) ++changed;
      EXPECT_FALSE(differs && !inside) << x << "," << y;
    }
  }
  // The face covers 512 * 512 pixels, but the soft mask fades toward its border, so the test asks
  // only for more than a 400 by 400 area.
  EXPECT_GT(changed, 400u * 400u);
  // The centre of the pasted square, (500 + 256, 400 + 256), where the mask is full and the
  // restored value arrives unmixed.
  EXPECT_EQ(photo.pixels[(static_cast<size_t>(656) * photo.width + 756) * 3], 250);
  EXPECT_EQ(log.lines_containing("parse_onnx=0ms parse_merge=0ms").size(), 1u);
  EXPECT_EQ(log.lines_containing("canvas=1500x1200 roi=736x736@(388,288)").size(), 1u);
}

// The fixture's parsing model is not loaded here. The failure has to come before the first blended
// row, since the photo is changed in place and a partly pasted face could not be undone.
TEST_F(PasteRestoredFaceTest, UseParseWithoutTheParsingModelFailsAndLeavesThePhoto) {
  Rgb8Image photo = uniform(900, 900, 90);
  const Rgb8Image before = photo;
  const auto pasted = paste_restored_face(photo, 512, uniform(512, 512, 250), square_at(100, 100), 0.5f, true, 1);
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error().text(), "face_parsing 未加载，请下载人脸解析模型或关闭按脸型贴回");
  EXPECT_EQ(photo.pixels, before.pixels);
}

TEST_F(PasteRestoredFaceTest, UseParseNarrowsTheBlendToTheFaceShape) {
  load_parsing();
  const Rgb8Image before = testing::red_face_photo(1200, 1000, {{600, 500, 150}});
  Rgb8Image plain = before;
  Rgb8Image shaped = before;
  // The contract parser calls the red disc skin and the dark rest background.
  Rgb8Image face = uniform(512, 512, 20);
  for (uint32_t y = 0; y < 512; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      if (std::hypot(x - 256.0, y - 256.0) < 120) face.pixels[(size_t(y) * 512 + x) * 3] = 255;
  const AffineMatrix m = square_at(300, 250);
  LogCapture log;
  ASSERT_TRUE(paste_restored_face(plain, 512, face, m, 0.5f, false, 1));
  ASSERT_TRUE(paste_restored_face(shaped, 512, face, m, 0.5f, true, 1));
  // Both pastes log as face 1, so a single line shows that the one without use_parse ran no
  // parser.
  EXPECT_EQ(log.lines_containing("[fr_perf] face#1 face_parsing onnx").size(), 1u);
  size_t narrowed = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) {
    const int plain_change = std::abs(int(plain.pixels[i]) - int(before.pixels[i]));
    const int shaped_change = std::abs(int(shaped.pixels[i]) - int(before.pixels[i]));
    // The face shape can only take away from the plain blend. One level of tolerance covers
    // rounding, and a byte counts as narrowed only when it changed less by more than that level.
    ASSERT_LE(shaped_change, plain_change + 1) << i;
    if (shaped_change + 1 < plain_change) ++narrowed;
  }
  EXPECT_GT(narrowed, 0u);
}

// Later paint calls overwrite earlier ones, so the hair has to be laid down first. The skin covers
// 156 to 355 both ways, and the ear ring covers columns 140 to 149, which leaves a gap of six
// columns between them.
TEST(FaceShapeMask, CoversTheFaceClassesAndTheSkinsSurroundingsWithABlankBorder) {
  FaceLabelMap labels{512, 512, std::vector<uint8_t>(512 * 512, 0)};
  auto paint = [&](uint32_t x0, uint32_t y0, uint32_t side, uint8_t label) {
    for (uint32_t y = y0; y < y0 + side; ++y)
      for (uint32_t x = x0; x < x0 + side; ++x) labels.labels[size_t(y) * 512 + x] = label;
  };
  paint(0, 0, 512, 17);     // hair everywhere: never joined through the skin
  paint(156, 156, 200, 1);  // skin
  paint(140, 240, 10, 15);  // an ear ring beside the skin: joined
  const FloatGrid shape = face_shape_mask(labels);
  EXPECT_GT(shape.at(256, 256), 0.99f);
  // Row 245, column 145 is on the ear ring, while column 100 of the same row is hair. Being near
  // the skin must raise the first above the second.
  EXPECT_GT(shape.at(245, 145), shape.at(245, 100));
  EXPECT_LT(shape.at(256, 60), 0.01f);
  // Row 5 and column 505 lie in the border that stays exactly zero, so the mask has no hard cut at
  // those sides of the face square.
  for (size_t i = 0; i < 512; ++i) {
    EXPECT_EQ(shape.at(5, i), 0.0f);
    EXPECT_EQ(shape.at(i, 505), 0.0f);
  }
}

}  // namespace
}  // namespace engine
