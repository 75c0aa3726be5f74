// Pasting a fused crop back into its photo: the rectangle rules, the mask threshold and the sharpening amount.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "optimal_group_photo/ogp_face_composite/poisson_paste.h"

namespace engine::testing {
namespace {

// A textured crop, so that sharpening changes it.
Rgb8Image textured_crop() {
  Rgb8Image crop{512, 512, std::vector<uint8_t>(512 * 512 * 3)};
  // i / 3 % 512 is the column and i / 1536 the row, since a row takes 512 × 3 bytes. Column 1 of
  // row 1 gives 37 + 5 = 42. The largest sum is 199 + 30 = 229, so the cast to a byte loses
  // nothing.
  for (size_t i = 0; i < crop.pixels.size(); ++i) crop.pixels[i] = uint8_t((i / 3 % 512) * 37 % 200 + (i / 1536) % 7 * 5);
  return crop;
}

Rgb8Image flat_photo(uint32_t w, uint32_t h) { return {w, h, std::vector<uint8_t>(size_t{w} * h * 3, 77)}; }

RoiMask uniform_roi_mask(uint32_t w, uint32_t h, float value) {
  // The mask holds three weights per pixel, one for each channel. Widening w first keeps the
  // product from wrapping in 32 bits.
  return {w, h, std::vector<float>(size_t{w} * h * 3, value)};
}

const uint8_t* photo_pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}

// Photo (x, y) → crop (x·4, y·4): a 128 × 96 photo covers most of the crop.
const AffineMatrix kPhotoToCrop{4, 0, 0, 0, 4, 0};

TEST(PoissonPaste, SharpeningAmounts) {
  const Rgb8Image crop = textured_crop();
  const Rgb8Image photo = flat_photo(128, 96);
  // The last pixel of this rectangle, (69, 59), maps to crop (276, 236), well inside the 512 × 512
  // crop.
  const PasteRoi roi{10, 10, 60, 50};
  const RoiMask mask = uniform_roi_mask(60, 50, 1.0f);
  const Rgb8Image plain = poisson_paste(crop, photo, kPhotoToCrop, mask, roi, 0.0f);
  const Rgb8Image full = poisson_paste(crop, photo, kPhotoToCrop, mask, roi, 1.0f);
  // If sharpening left the patch unchanged, each case below would match either image and prove
  // nothing.
  ASSERT_NE(plain.pixels, full.pixels);
  // The unsharpened paste is the warped patch itself.
  const Rgb8Image patch = warp_face_to_paste_roi(crop, 10, 10, 60, 50, kPhotoToCrop);
  EXPECT_TRUE(std::equal(patch.pixels.begin(), patch.pixels.begin() + 3, photo_pixel(plain, 10, 10)));
  struct Case {
    float amount;
    const Rgb8Image* expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Non-finite amounts count as no sharpening, even plus infinity, while a finite amount above 1
  // is limited to 1. Clamping alone would turn plus infinity into full strength.
  for (const Case& c : std::vector<Case>{{std::nanf(""), &plain}, {inf, &plain}, {-inf, &plain}, {-0.5f, &plain},
                                         {3.0f, &full}, {1.0f, &full}}) {
    EXPECT_EQ(poisson_paste(crop, photo, kPhotoToCrop, mask, roi, c.amount).pixels, c.expected->pixels) << c.amount;
  }
  struct Strength {
    float amount, strength;
  };
  for (const Strength& s : std::vector<Strength>{{std::nanf(""), 0}, {inf, 0}, {-0.5f, 0}, {3.0f, 1}, {0.25f, 0.25f}}) {
    EXPECT_EQ(sharpen_strength(s.amount), s.strength) << s.amount;
  }
}

// A refused rectangle gives back the photo unchanged, with no exception, so a paste is recognised
// by its changed pixels.
TEST(PoissonPaste, RectanglesAtAndBeyondTheEdges) {
  const Rgb8Image crop = textured_crop();
  const Rgb8Image photo = flat_photo(128, 96);
  struct Case {
    PasteRoi roi;
    bool pasted;
  };
  const std::vector<Case> cases{
      {{100, 10, 28, 20}, true},     // x + w = width
      {{100, 10, 29, 20}, false},    // one pixel beyond
      {{10, 76, 20, 20}, true},      // y + h = height
      {{10, 77, 20, 20}, false},
      {{10, 10, 0, 20}, false},      // empty
      {{10, 10, 20, 0}, false},
      {{4294967295u, 10, 2, 2}, false},  // x + w wraps in 32 bits
  };
  for (const Case& c : cases) {
    // The mask has the size of the rectangle, so a refusal can come only from the rectangle
    // itself.
    const RoiMask mask = uniform_roi_mask(c.roi.width, c.roi.height, 1.0f);
    const Rgb8Image out = poisson_paste(crop, photo, kPhotoToCrop, mask, c.roi, 0.0f);
    EXPECT_EQ(out.pixels != photo.pixels, c.pasted) << c.roi.x << "," << c.roi.y << " " << c.roi.width << "x" << c.roi.height;
    EXPECT_EQ(out.width, photo.width);
  }
}

TEST(PoissonPaste, MaskWeightsAboveTheThresholdCopyUnblended) {
  const Rgb8Image crop = textured_crop();
  const Rgb8Image photo = flat_photo(128, 96);
  const PasteRoi roi{20, 20, 4, 1};
  RoiMask mask = uniform_roi_mask(4, 1, 0.0f);
  // The threshold is 0.001 and is itself excluded: the first weight keeps the photo and 0.0011
  // takes the patch in full, not 0.11 % of it. A weight of 2 does not overshoot the patch, and a
  // negative one keeps the photo.
  const std::array<float, 4> weights{0.001f, 0.0011f, 2.0f, -1.0f};
  for (size_t k = 0; k < 4; ++k) std::fill_n(mask.values.begin() + k * 3, 3, weights[k]);
  const Rgb8Image out = poisson_paste(crop, photo, kPhotoToCrop, mask, roi, 0.0f);
  const Rgb8Image patch = warp_face_to_paste_roi(crop, 20, 20, 4, 1, kPhotoToCrop);
  EXPECT_TRUE(std::equal(photo_pixel(out, 20, 20), photo_pixel(out, 20, 20) + 3, photo_pixel(photo, 20, 20)));
  EXPECT_TRUE(std::equal(photo_pixel(out, 21, 20), photo_pixel(out, 21, 20) + 3, patch.pixels.data() + 3));
  EXPECT_TRUE(std::equal(photo_pixel(out, 22, 20), photo_pixel(out, 22, 20) + 3, patch.pixels.data() + 6));
  EXPECT_TRUE(std::equal(photo_pixel(out, 23, 20), photo_pixel(out, 23, 20) + 3, photo_pixel(photo, 23, 20)));
  // Guards the check of the second pixel: were the patch also 77 there, a copy could not be told
  // from an untouched photo. Photo (21, 20) maps to crop (84, 80), where the texture holds 108 +
  // 15 = 123.
  ASSERT_NE(patch.pixels[3], 77);
}

}  // namespace
}  // namespace engine::testing
