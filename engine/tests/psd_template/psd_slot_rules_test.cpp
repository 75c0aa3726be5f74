// The slot rules that need no file: which layers are slots, which layers a slot flattens, the rectangle
// of a slot and its mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "psd_template/psd_slot_geometry.h"
#include "psd_template/psd_slot_layers.h"

namespace engine::psd {
namespace {

// The match is on the whole word anywhere in the name: a single character of it, a synonym or an
// empty name is not enough.
TEST(SlotLayerNameTest, ALayerIsASlotWhenItsNameContainsTheWordForPhoto) {
  const struct {
    const char* name;
    bool slot;
  } cases[] = {
      {"照片", true},   {"照片1", true}, {"我的照片框", true}, {"左侧 照片 A", true},
      {"photo", false}, {"照", false},   {"相片", false},      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_slot_layer_name(c.name), c.slot) << c.name;
}

// Take the clipped slot at index 3 with bases at 0, 1 and 4: the search goes up past index 2 to
// the base at 1, then down until the base at 4 stops it, giving 1, 2, 3. If no base turns up by
// index 1, the set starts at 0 whatever its flag says.
TEST(SlotLayerSetTest, RunsFromTheNearestBaseAtOrAboveTheSlotThroughTheClippedLayersBelowIt) {
  // true marks a clipping base; indices run from the top of the stack.
  const struct {
    const char* label;
    std::vector<bool> bases;
    size_t slot;
    std::vector<size_t> expected;
  } cases[] = {
      {"slot is a base, base below", {true, true}, 0, {0}},
      {"slot is a base, clipped layers below", {true, false, false, true}, 0, {0, 1, 2}},
      {"clipped slot under a base", {true, true, false, true}, 2, {1, 2}},
      {"clipped slot, base two above", {true, true, false, false, true}, 3, {1, 2, 3}},
      {"index 0 is never tested, only the fall-back", {false, false, true}, 1, {0, 1}},
      {"no base in 1 … i", {true, false, false}, 2, {0, 1, 2}},
      {"clipped layers run to the end", {true, true, false, false}, 1, {1, 2, 3}},
      {"last layer", {true, true, true}, 2, {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(slot_layer_set(c.bases, c.slot), c.expected) << c.label;
}

// Width is right - left + 1, taken before a negative left is raised to 0, and height likewise: an
// empty layer gives 1 by 1, and rows -20 to 10 give 31. Widths wrap at 16 bits, so 70001 becomes
// 4465.
TEST(SlotRectTest, FallsBackToTheLayerBoundsWhenNothingIsPainted) {
  const struct {
    const char* label;
    PsdRect bounds;  // top, left, bottom, right
    SlotRect expected;
  } cases[] = {
      {"inside the canvas", {5, 10, 55, 90}, {10, 5, 81, 51}},
      {"left of the canvas", {5, -10, 55, 90}, {0, 5, 101, 51}},
      {"above the canvas", {-20, 0, 10, 10}, {0, 0, 11, 31}},
      {"empty layer", {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"wider than the reader's 16 bits", {0, 0, 1, 70000}, {0, 0, 70001 - 65536, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(fallback_rect(c.bounds), c.expected) << c.label;
}

// Each listed pixel gets alpha 10 + x + y, which is never 0 and tells where the pixel came from;
// colours stay black. Coordinates must be small enough for the sum to fit a byte.
DecodedImage alpha_image(uint32_t width, uint32_t height, const std::vector<std::pair<uint32_t, uint32_t>>& opaque) {
  DecodedImage image{width, height, PixelLayout::RGBA8, std::vector<uint8_t>(size_t{width} * height * 4, 0)};
  for (const auto& [x, y] : opaque) image.u8()[(size_t{y} * width + x) * 4 + 3] = static_cast<uint8_t>(10 + x + y);
  return image;
}

// Any alpha above 0 counts, however faint. In the scattered case, columns 2 to 7 and rows 1 to 5
// give a box of 6 by 5 at (2, 1).
TEST(SlotRectTest, TheBoundingBoxCoversEveryPixelWithAlpha) {
  const struct {
    const char* label;
    std::vector<std::pair<uint32_t, uint32_t>> opaque;
    std::optional<SlotRect> expected;
  } cases[] = {
      {"nothing", {}, std::nullopt},
      {"one pixel", {{3, 2}}, SlotRect{3, 2, 1, 1}},
      {"corners", {{0, 0}, {9, 6}}, SlotRect{0, 0, 10, 7}},
      {"scattered", {{4, 1}, {2, 5}, {7, 3}}, SlotRect{2, 1, 6, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(opaque_bounds(alpha_image(10, 7, c.opaque)), c.expected) << c.label;
}

TEST(SlotMaskTest, IsWhiteWithTheCanvasAlphaAndTransparentBeyondTheCanvas) {
  const DecodedImage flat = alpha_image(6, 4, {{4, 1}, {5, 2}, {5, 3}});
  // A rectangle from column 4 to column 7 (two columns past the canvas), rows 1 to 3.
  const auto mask = slot_mask(flat, SlotRect{4, 1, 4, 3});
  ASSERT_TRUE(mask.has_value()) << mask.error();
  ASSERT_EQ(mask->width, 4u);
  ASSERT_EQ(mask->height, 3u);
  std::vector<uint8_t> alphas;
  for (size_t i = 0; i < mask->u8().size(); i += 4) {
    EXPECT_EQ(mask->u8()[i], 255);
    EXPECT_EQ(mask->u8()[i + 1], 255);
    EXPECT_EQ(mask->u8()[i + 2], 255);
    alphas.push_back(mask->u8()[i + 3]);
  }
  // Mask column 0 is canvas column 4, so canvas pixel (5, 2) with alpha 17 lands in column 1 of
  // the second row. Columns 2 and 3 lie past the six-column canvas and stay 0.
  EXPECT_EQ(alphas, (std::vector<uint8_t>{15, 0, 0, 0,  //
                                          0, 17, 0, 0,  //
                                          0, 18, 0, 0}));
}

}  // namespace
}  // namespace engine::psd
