/*
 * Checks the patch resizers on tiny grey images whose values can be followed by hand. Exact
 * resizing uses block means or repeated blocks for whole factors and a Lanczos filter for the
 * rest, padding cuts or repeats edges, and the patch resize fits the aspect first and then pads.
 * Only one channel is compared, since the inputs have equal channels.
 */
#include "ogp_ai_repaint/ai_patch_resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Grey image whose pixel values are given row by row (R = G = B).
Rgb8Image grey_rows(uint32_t width, uint32_t height, const std::vector<uint8_t>& values) {
  Rgb8Image image{width, height, {}};
  // The number of values has to be width × height, because the helper does not check it.
  for (uint8_t v : values) image.pixels.insert(image.pixels.end(), {v, v, v});
  return image;
}

std::vector<uint8_t> red_of(const Rgb8Image& image) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < image.pixels.size(); i += 3) out.push_back(image.pixels[i]);
  return out;
}

struct ExactResizeCase {
  const char* what;
  uint32_t width, height;
  std::vector<uint8_t> values;
  uint32_t to_width, to_height;
  std::vector<uint8_t> expected;
};

// Shrinking by a whole factor averages each block and drops the fraction: in the thirds case 82 /
// 9 = 9.11 becomes 9. Enlarging by a whole factor copies pixels without smoothing.
TEST(ResizeRgbExact, IntegerFactorsAreBlockMeansOrBlocks) {
  for (const auto& c : {
           ExactResizeCase{"same size copies", 2, 1, {7, 9}, 2, 1, {7, 9}},
           // (0 + 1 + 4 + 5) / 4 = 2.5 and (2 + 3 + 6 + 7) / 4 = 4.5 are floored.
           ExactResizeCase{"halving floors the mean", 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, 2, 1, {2, 4}},
           ExactResizeCase{"thirds", 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 10}, 1, 1, {9}},
           ExactResizeCase{"doubling repeats", 2, 1, {10, 20}, 4, 2, {10, 10, 20, 20, 10, 10, 20, 20}},
       }) {
    SCOPED_TRACE(c.what);
    const Rgb8Image out = resize_rgb_exact(grey_rows(c.width, c.height, c.values), c.to_width, c.to_height);
    EXPECT_EQ(out.width, c.to_width);
    EXPECT_EQ(out.height, c.to_height);
    EXPECT_EQ(red_of(out), c.expected);
  }
}

TEST(ResizeRgbExact, OtherFactorsGoThroughLanczosAtTheExactSize) {
  // The height doubles but 5 / 3 is not whole, so one axis alone is enough to leave the exact
  // path.
  const Rgb8Image out = resize_rgb_exact(grey_rows(3, 2, {50, 50, 50, 50, 50, 50}), 5, 4);
  EXPECT_EQ(out.width, 5u);
  EXPECT_EQ(out.height, 4u);
  EXPECT_EQ(red_of(out), std::vector<uint8_t>(20, 50));  // normalised weights keep a flat image flat
}

TEST(PadRgbToSize, KeepsTheTopLeftOrRepeatsTheLastColumnAndRow) {
  const Rgb8Image image = grey_rows(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(red_of(pad_rgb_to_size(image, 2, 1)), (std::vector<uint8_t>{1, 2}));
  // The last column is repeated within its row and the last row is repeated as already widened, so
  // the new corner holds the old corner value 6.
  EXPECT_EQ(red_of(pad_rgb_to_size(image, 4, 3)), (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6}));
  // Wider than the target but not as tall: columns cut, rows repeated.
  EXPECT_EQ(red_of(pad_rgb_to_size(image, 2, 3)), (std::vector<uint8_t>{1, 2, 4, 5, 4, 5}));
}

TEST(ResizePatchTo, FitsTheAspectThenRepeatsTheEdges) {
  // 4 × 2 into 6 × 6: fitted to 6 × 3, then the last row repeated.
  const Rgb8Image image = grey_rows(4, 2, {10, 10, 10, 10, 200, 200, 200, 200});
  const Rgb8Image out = resize_patch_to(image, 6, 6);
  ASSERT_EQ(out.width, 6u);
  ASSERT_EQ(out.height, 6u);
  const std::vector<uint8_t> values = red_of(out);
  for (uint32_t y = 3; y < 6; ++y) {
    // Rows 3 to 5 are compared with row 2, the last one that came from the resize, without fixing
    // the filter's own values.
    EXPECT_TRUE(std::equal(values.begin() + y * 6, values.begin() + y * 6 + 6, values.begin() + 2 * 6)) << y;
  }
  EXPECT_LT(values[0], values[2 * 6]);  // the top stays the dark half
}

TEST(ResizePatchTo, ZeroSidesAreReadAsOneAndSameAspectIsExact) {
  const Rgb8Image image = grey_rows(2, 2, {0, 4, 8, 12});
  // Both sides become 1 and the square aspect is kept, so no padding is needed: (0 + 4 + 8 + 12) /
  // 4 = 6.
  const Rgb8Image one = resize_patch_to(image, 0, 0);
  EXPECT_EQ(one.width, 1u);
  EXPECT_EQ(one.height, 1u);
  EXPECT_EQ(red_of(one), std::vector<uint8_t>{6});  // the block mean, not a Lanczos value
  // The factor is exactly 2 on both axes, so the pixels are repeated as 2 × 2 blocks with no
  // blending between them.
  EXPECT_EQ(red_of(resize_patch_to(image, 4, 4)),
            (std::vector<uint8_t>{0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 12, 12, 8, 8, 12, 12}));
}

}  // namespace
}  // namespace engine
