/*
 * Checks the smoothing that repaints an oddly coloured block in a photo's top-left corner. The
 * tests paint a patch of known size and colour on a grey photo, run the smoothing in place under a
 * mask, and compare pixels with literal colours or with a copy taken beforehand. They pin down
 * when it acts, by mask value, colour difference and patch size, and what it then writes. The last
 * test calls the ring mean and the distance map directly on small regions.
 */
#include "inpaint/corner_smoothing.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr uint32_t kSide = 60;

Rgb8Image grey_photo(uint32_t width, uint32_t height, uint8_t level) {
  return Rgb8Image{width, height, std::vector<uint8_t>(size_t{width} * height * 3, level)};
}

void paint(Rgb8Image& image, uint32_t x, uint32_t y, RgbColor colour) {
  // Rows are packed at three bytes a pixel, so (5, 21) at width 60 starts at byte (21 × 60 + 5) ×
  // 3 = 3795. Callers must keep x and y inside the image.
  std::copy(colour.begin(), colour.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>((y * image.width + x) * 3));
}

RgbColor at(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.pixels.data() + (y * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A grey photo under a full mask whose top-left w × h block (less `missing` pixels from its far end) is `colour`.
Rgb8Image with_corner_patch(uint32_t w, uint32_t h, RgbColor colour, uint32_t missing = 0) {
  Rgb8Image image = grey_photo(kSide, kSide, 100);
  // Counts down in row order, so 8 × 4 with one missing colours 31 pixels and leaves (7, 3) grey.
  uint32_t left = w * h - missing;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w && left > 0; ++x, --left) paint(image, x, y, colour);
  }
  return image;
}

const std::vector<uint8_t> kFullMask(kSide* kSide, 255);

TEST(CornerSmoothing, AMaskOffTheCornerPixelChangesNothing) {
  Rgb8Image image = with_corner_patch(8, 8, {200, 0, 0});
  const Rgb8Image before = image;
  std::vector<uint8_t> mask = kFullMask;
  // This entry is the sole difference from the full mask, so the untouched photo is due to the
  // corner pixel alone.
  mask[0] = 127;
  smooth_corner_color_difference(image, mask);
  EXPECT_EQ(image.pixels, before.pixels);
}

struct TriggerCase {
  RgbColor corner;
  bool repainted;
};

TEST(CornerSmoothing, RepaintsOnlyWhenTheCornerDiffersByLumaOrColourDistance) {
  const std::vector<TriggerCase> cases = {
      {{103, 103, 103}, false},  // luma 3, distance 5.2
      {{100, 100, 108}, false},  // luma 0.9, distance 8
      {{105, 105, 105}, true},   // luma 5
      {{100, 100, 111}, true},   // distance 11
  };
  // The last colour differs in luma by about 1.3, less than the 3 that stays in the first case, so
  // its distance must be what triggers the repaint.
  for (const auto& c : cases) {
    Rgb8Image image = with_corner_patch(8, 8, c.corner);
    smooth_corner_color_difference(image, kFullMask);
    EXPECT_EQ(at(image, 3, 3) != c.corner, c.repainted) << int{c.corner[0]} << "," << int{c.corner[2]};
    EXPECT_EQ(at(image, 30, 30), (RgbColor{100, 100, 100}));
  }
}

TEST(CornerSmoothing, APatchOf31PixelsStaysAndOneOf32IsRepainted) {
  Rgb8Image small = with_corner_patch(8, 4, {200, 200, 200}, 1);
  const Rgb8Image before = small;
  smooth_corner_color_difference(small, kFullMask);
  EXPECT_EQ(small.pixels, before.pixels);
  Rgb8Image enough = with_corner_patch(8, 4, {200, 200, 200});
  smooth_corner_color_difference(enough, kFullMask);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(at(enough, x, y), (RgbColor{100, 100, 100})) << x << "," << y;
  }
}

TEST(CornerSmoothing, BorderPixelsTakeTheirNeighboursAndPixelsTenStepsInTakeTheRingColour) {
  // Right of the 22 × 22 patch the photo is 100, below it 104: the ring colour lies between.
  Rgb8Image image = grey_photo(kSide, kSide, 100);
  for (uint32_t y = 22; y < kSide; ++y) {
    for (uint32_t x = 0; x < 22; ++x) paint(image, x, y, {104, 104, 104});
  }
  for (uint32_t y = 0; y < 22; ++y) {
    for (uint32_t x = 0; x < 22; ++x) paint(image, x, y, {200, 200, 200});
  }
  std::vector<uint8_t> patch(kSide * kSide, 0);
  for (uint32_t y = 0; y < 22; ++y) {
    for (uint32_t x = 0; x < 22; ++x) patch[y * kSide + x] = 1;
  }
  // The box is the patch's 0 to 21 widened by 12 to the right and below. Outside the patch it
  // holds 264 pixels of 104 and 408 of 100, a mean of 101.6 that rounds to 102.
  const auto ring = ring_mean_color(image, patch, kSide, {0, 0, 33, 33});
  ASSERT_TRUE(ring);
  EXPECT_EQ(*ring, (RgbColor{102, 102, 102}));
  const Rgb8Image before = image;
  smooth_corner_color_difference(image, kFullMask);
  // Column 0 and row 0 are 10 steps away while column 21 and row 21 are 11, so the photo's own
  // edges count as border here.
  EXPECT_EQ(at(image, 10, 10), *ring) << "10 steps from the nearest border";
  EXPECT_EQ(at(image, 21, 5), (RgbColor{100, 100, 100})) << "a border pixel takes its local colour";
  EXPECT_EQ(at(image, 5, 21), (RgbColor{104, 104, 104}));
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      if (x >= 22 || y >= 22) {
        EXPECT_EQ(at(image, x, y), at(before, x, y)) << x << "," << y;
      }
    }
  }
}

TEST(CornerSmoothing, RingAndDistanceMapsFollowTheirNeighbourhoods) {
  // A region that fills all but 15 pixels of its box: too few ring samples.
  const Rgb8Image image = grey_photo(16, 1, 50);
  std::vector<uint8_t> region(16, 0);
  region[0] = 1;
  EXPECT_FALSE(ring_mean_color(image, region, 16, {0, 0, 15, 0}));
  std::vector<uint8_t> column(20 * 2, 0);
  for (uint32_t y = 0; y < 2; ++y) column[y * 20] = 1;
  // Columns 1 to 12 over two rows give the 24 samples; the single row above has just 12 that
  // close.
  EXPECT_EQ(ring_mean_color(grey_photo(20, 2, 50), column, 20, {0, 0, 19, 1}), (RgbColor{50, 50, 50}))
      << "24 pixels lie within 12 of the region";

  std::vector<uint8_t> square(7 * 7, 0);
  for (uint32_t y = 1; y < 6; ++y) {
    for (uint32_t x = 1; x < 6; ++x) square[y * 7 + x] = 1;
  }
  // The box corners are inclusive. The centre (3, 3) of this 5 × 5 square is two steps from its
  // outermost pixels, which themselves have distance 0.
  const auto distance = boundary_distance_map(square, 7, 7, {1, 1, 5, 5});
  EXPECT_EQ(distance[3 * 7 + 3], 2);
  EXPECT_EQ(distance[2 * 7 + 3], 1);
  EXPECT_EQ(distance[1 * 7 + 1], 0);
  EXPECT_EQ(distance[0], kOutsidePatch);
}

}  // namespace
}  // namespace engine
