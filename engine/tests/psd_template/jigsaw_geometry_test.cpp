// The arithmetic of a collage export: where a photo is cropped and pasted, how much a mask covers, and how
// a covered pixel is blended.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "psd_template/jigsaw_mask_paint.h"
#include "psd_template/jigsaw_photo_placement.h"

namespace engine {
namespace {

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

TEST(PhotoPlacementTest, CoversTheSlotAndLimitsThePanToHalfTheOverflow) {
  // The larger of the two side ratios fills the slot: max(300 / 1000, 300 / 500) = 0.6 scales the
  // wide photo to 600 × 300. It overflows by 300, so the centred crop starts at 150 and the pan is
  // held within ±150. For the tall photo, 200 + 150 gives a crop start of 350.
  const struct {
    const char* label;
    SlotOnCanvas slot;
    float scale;
    uint32_t photo_w, photo_h;
    float offset_x, offset_y;
    PhotoPlacement expected;  // scaled w, h; crop x, y, w, h; paste x, y
  } cases[] = {
      {"wide photo, centred", {40, 30, 300, 300}, 1, 1000, 500, 0, 0, {600, 300, 150, 0, 300, 300, 40, 30}},
      {"pan past the right limit", {40, 30, 300, 300}, 1, 1000, 500, 500, 0, {600, 300, 300, 0, 300, 300, 40, 30}},
      {"pan left a little", {40, 30, 300, 300}, 1, 1000, 500, -40, 0, {600, 300, 110, 0, 300, 300, 40, 30}},
      {"pan past the left limit", {40, 30, 300, 300}, 1, 1000, 500, -500, 0, {600, 300, 0, 0, 300, 300, 40, 30}},
      {"no overflow, no vertical pan", {40, 30, 300, 300}, 1, 1000, 500, 0, 30, {600, 300, 150, 0, 300, 300, 40, 30}},
      {"tall photo", {0, 0, 300, 200}, 1, 500, 1000, 0, 0, {300, 600, 0, 200, 300, 200, 0, 0}},
      {"tall photo panned down", {0, 0, 300, 200}, 1, 500, 1000, 0, 150, {300, 600, 0, 350, 300, 200, 0, 0}},
      {"twice the canvas size", {50, 20, 300, 300}, 2, 1000, 500, 0, 0, {1200, 600, 300, 0, 600, 600, 100, 40}},
      {"pan not a number", {40, 30, 300, 300}, 1, 1000, 500, kNotANumber, kNotANumber, {600, 300, 150, 0, 300, 300, 40, 30}},
      {"halves round away from zero", {3, 5, 101, 51}, 0.5f, 101, 51, 0, 0, {51, 26, 0, 0, 51, 26, 2, 3}},
      {"slot smaller than a pixel", {0, 0, 0.2f, 0.2f}, 1, 10, 10, 0, 0, {1, 1, 0, 0, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    // One scale serves both axes. At 0.5 a slot of 101 × 51 gives 50.5 and 25.5, rounded to 51 and
    // 26, and the paste point 1.5, 2.5 becomes 2, 3. A side that rounds to 0 is raised to 1, and a
    // pan that is not a number counts as 0.
    EXPECT_EQ(place_photo(c.slot, c.scale, c.scale, c.photo_w, c.photo_h, c.offset_x, c.offset_y), c.expected)
        << c.label;
  }
}

TEST(MaskCoverageTest, RaisesMaskAlphaByEightPercentSoThatAlmostOpaqueIsOpaque) {
  const struct {
    uint8_t alpha;
    uint8_t coverage;
  } cases[] = {{0, 0}, {1, 1}, {100, 108}, {200, 216}, {235, 254}, {236, 255}, {255, 255}};
  // Coverage is alpha · 1.08 rounded to nearest and capped at 255: 235 gives 253.8, so 254, and
  // 236 gives 254.88, so 255. The alpha is printed as int because a uint8_t would be streamed as a
  // character.
  for (const auto& c : cases) EXPECT_EQ(mask_coverage(c.alpha), c.coverage) << int{c.alpha};
}

DecodedImage rgba(uint32_t width, uint32_t height, std::vector<uint8_t> pixel) {
  DecodedImage image{width, height, PixelLayout::RGBA8, std::vector<uint8_t>()};
  for (uint32_t i = 0; i < width * height; ++i) image.u8().insert(image.u8().end(), pixel.begin(), pixel.end());
  return image;
}

TEST(PaintThroughMaskTest, BlendsThePhotoUnderItsCoverByItsAlphaTimesTheMaskCoverageIntoAnOpaqueResult) {
  const std::vector<uint8_t> no_cover;
  // Blended channels are cut, not rounded: at coverage 254 red is (200 · 254 + 10) / 255 = 199.25,
  // and green, at 99.69, becomes 99. Under the half transparent cover, blue is 128 + 50 · 127 /
  // 255 = 152.9, giving 152. Zero coverage also keeps the background's alpha of 77, while any
  // painted pixel ends at 255.
  const struct {
    const char* label;
    uint8_t photo_alpha;
    uint8_t mask_alpha;
    std::vector<uint8_t> cover;     // none when empty
    std::vector<uint8_t> expected;  // over the background (10, 20, 30, 77) with the photo (200, 100, 50)
  } cases[] = {
      {"mask 236 covers fully", 255, 236, no_cover, {200, 100, 50, 255}},
      {"mask 235 keeps 1/255 of the background", 255, 235, no_cover, {199, 99, 49, 255}},
      {"mask 0 leaves the background alone", 255, 0, no_cover, {10, 20, 30, 77}},
      {"transparent photo shows the background, opaque", 0, 255, no_cover, {10, 20, 30, 255}},
      {"half transparent photo", 128, 255, no_cover, {105, 60, 40, 255}},
      {"an opaque cover hides the photo", 255, 255, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {"a half transparent cover over the photo", 255, 255, {0, 0, 255, 128}, {99, 49, 152, 255}},
      {"a clear cover shows the photo", 255, 255, {0, 0, 255, 0}, {200, 100, 50, 255}},
      {"mask 0 leaves the background alone under a cover", 255, 0, {0, 0, 255, 255}, {10, 20, 30, 77}},
  };
  for (const auto& c : cases) {
    DecodedImage output = rgba(1, 1, {10, 20, 30, 77});
    // The cover image is built even for cases without one, so that its address stays valid during
    // the call. Those cases pass a null pointer instead.
    const DecodedImage cover = rgba(1, 1, c.cover.empty() ? std::vector<uint8_t>{0, 0, 0, 0} : c.cover);
    paint_through_mask(output, rgba(1, 1, {200, 100, 50, c.photo_alpha}), rgba(1, 1, {255, 255, 255, c.mask_alpha}),
                       c.cover.empty() ? nullptr : &cover, 0, 0);
    EXPECT_EQ(output.u8(), c.expected) << c.label;
  }
}

TEST(PaintThroughMaskTest, PaintsOnlyWhereCropMaskAndOutputOverlap) {
  // The output starts with alpha 0 and painting leaves alpha 255, so the alpha channel alone shows
  // which pixels were touched.
  DecodedImage output = rgba(3, 3, {0, 0, 0, 0});
  // A 3 × 2 crop through a 2 × 2 mask pasted one column left of the output and one row down.
  paint_through_mask(output, rgba(3, 2, {9, 9, 9, 255}), rgba(2, 2, {255, 255, 255, 255}), nullptr, -1, 1);
  std::vector<int> painted;
  for (int i = 0; i < 9; ++i) {
    if (output.u8()[static_cast<size_t>(i) * 4 + 3] != 0) painted.push_back(i);
  }
  // Crop and mask share columns −1 and 0 and rows 1 and 2. Column −1 falls outside the output,
  // which leaves indices 1 · 3 + 0 and 2 · 3 + 0.
  EXPECT_EQ(painted, (std::vector<int>{3, 6}));  // (0, 1) and (0, 2)
}

}  // namespace
}  // namespace engine
