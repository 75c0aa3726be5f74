/*
 * Tests the steps that put a face crop back into its photo: finding the rectangle, warping face
 * and mask into it, sharpening, and blending. Flat images with a few odd pixels keep expected
 * values computable by hand, while two tests compare against a slower reference calculation.
 * Matrices are six floats in two rows; the bounds take one from crop to photo, and the warps take
 * one from photo to crop. Masks hold three equal floats a pixel, and rectangles that do not fit
 * must leave the photo as it was.
 */
#include "live_portrait/paste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "live_portrait/border_fade_template.h"

namespace engine {
namespace {

Rgb8Image flat_rgb(uint32_t w, uint32_t h, uint8_t value) {
  return Rgb8Image{w, h, std::vector<uint8_t>(size_t{w} * h * 3, value)};
}

RoiMask flat_mask(uint32_t w, uint32_t h, float weight) {
  return RoiMask{w, h, std::vector<float>(size_t{w} * h * 3, weight)};
}

// Widening y before the multiplication keeps the index in size_t arithmetic. The red channel is
// enough for a check where the three channels are equal.
uint8_t red_at(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels[(size_t{y} * image.width + x) * 3];
}

void set_pixel(Rgb8Image& image, uint32_t x, uint32_t y, uint8_t value) {
  for (size_t c = 0; c < 3; ++c) image.pixels[(size_t{y} * image.width + x) * 3 + c] = value;
}

// The matrix takes the 512 × 512 crop into the photo, and the margin is in photo pixels. The
// expected rectangle is x, y, width, height.
struct RoiCase {
  const char* name;
  AffineMatrix to_photo;
  uint32_t width, height;
  float margin;
  PasteRoi expected;
};

// The half-size crop spans x from 100 to 0.5 · 512 + 100 = 356, and the margin of 2 makes that 98
// to 358, so 260 wide. A crop wholly right of a 300-pixel photo collapses at the edge, is widened
// to 32 and moves left to 268. A photo narrower than 32 caps the width at its own, and a NaN
// matrix still yields a rectangle inside the photo.
TEST(PasteRoiBounds, StaysInsideThePhotoAndNeverNarrowerThan32) {
  for (const auto& c : {
           RoiCase{"half-size crop with margin", {0.5f, 0, 100, 0, 0.5f, 50}, 1000, 1000, 2, {98, 48, 260, 260}},
           RoiCase{"crop right of the photo", {1, 0, 900, 0, 1, 0}, 300, 600, 0, {268, 0, 32, 512}},
           RoiCase{"crop left of and above the photo", {1, 0, -400, 0, 1, -450}, 300, 600, 0, {0, 0, 112, 62}},
           RoiCase{"narrow crop widened", {0.01f, 0, 50, 0, 1, 0}, 100, 600, 0, {50, 0, 32, 512}},
           RoiCase{
               "narrow crop at the right edge shifted left", {0.01f, 0, 90, 0, 1, 0}, 100, 600, 0, {68, 0, 32, 512}},
           RoiCase{"photo narrower than 32", {0.01f, 0, 5, 0, 1, 0}, 20, 600, 0, {0, 0, 20, 512}},
           RoiCase{"empty photo", {1, 0, 0, 0, 1, 0}, 0, 40, 2, {0, 0, 0, 40}},
           RoiCase{"matrix of NaN", {NAN, NAN, NAN, NAN, NAN, NAN}, 100, 50, 2, {68, 18, 32, 32}},
           RoiCase{"one-pixel photo", {1, 0, 0, 0, 1, 0}, 1, 1, 2, {0, 0, 1, 1}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paste_roi_bounds(c.to_photo, c.width, c.height, c.margin), c.expected);
  }
}

// Valid coordinates run from 0 to the last pixel's index, here 2 and 1, with both ends included. A
// step of 0.001 beyond either end gives no sample instead of a clamped one, and so does an empty
// image.
TEST(SampleBilinearRgb, EdgesAndRounding) {
  Rgb8Image image = flat_rgb(3, 2, 0);
  set_pixel(image, 0, 0, 10);
  set_pixel(image, 1, 0, 21);
  set_pixel(image, 2, 1, 77);
  EXPECT_EQ(sample_bilinear_rgb(image, 2.0f, 1.0f), (std::array<uint8_t, 3>{77, 77, 77}));
  EXPECT_EQ(sample_bilinear_rgb(image, 2.001f, 1.0f), std::nullopt);
  EXPECT_EQ(sample_bilinear_rgb(image, 0.0f, -0.001f), std::nullopt);
  // 15.5 rounds away from zero.
  EXPECT_EQ(sample_bilinear_rgb(image, 0.5f, 0.0f), (std::array<uint8_t, 3>{16, 16, 16}));
  EXPECT_EQ(sample_bilinear_rgb(Rgb8Image{}, 0.0f, 0.0f), std::nullopt);
}

TEST(WarpFaceToPasteRoi, SamplesTheFaceAtItsOwnResolution) {
  // A 256 face stands for the 512 crop: photo x maps to face x / 2 under the identity.
  Rgb8Image face = flat_rgb(256, 256, 0);
  set_pixel(face, 0, 0, 10);
  set_pixel(face, 1, 0, 21);
  // Photo x 1 falls on face x 0.5, halfway between 10 and 21, and gives 15.5, rounded to 16. Photo
  // x 2 falls exactly on the second pixel.
  const Rgb8Image patch = warp_face_to_paste_roi(face, 0, 0, 4, 1, kIdentityAffine);
  ASSERT_EQ(patch.pixels.size(), 12u);
  EXPECT_EQ(red_at(patch, 0, 0), 10);
  EXPECT_EQ(red_at(patch, 1, 0), 16);
  EXPECT_EQ(red_at(patch, 2, 0), 21);
  // Beyond the crop: black.
  const Rgb8Image outside = warp_face_to_paste_roi(flat_rgb(512, 512, 90), 600, -5, 2, 2, kIdentityAffine);
  EXPECT_EQ(outside.pixels, std::vector<uint8_t>(12, 0));
}

// Here the matrix leads to the face's own pixels, with no scaling from 512. Columns 8 and 9 lie on
// the 10-pixel face, while 10 and 11 lie past its last pixel and become black with coverage 0.
TEST(WarpLargeFaceToPasteRoi, CoverageMarksWhereTheFaceWasSampled) {
  const Rgb8Image face = flat_rgb(10, 10, 90);
  // One float a pixel, not three. The start value of -1 is neither of the two results, so an entry
  // left unwritten would show.
  std::vector<float> coverage(4, -1.0f);
  const Rgb8Image patch = warp_large_face_to_paste_roi(face, 8, 0, 4, 1, kIdentityAffine, coverage);
  EXPECT_EQ(coverage, (std::vector<float>{1, 1, 0, 0}));
  EXPECT_EQ(red_at(patch, 1, 0), 90);
  EXPECT_EQ(red_at(patch, 2, 0), 0);
}

TEST(WarpMaskToPasteRoi, WeightsAreTheChannelMean) {
  Rgb8Image mask = flat_rgb(512, 512, 255);
  // The second pixel becomes (100, 0, 0): its mean over 255 is 100 / (3 · 255) = 100 / 765, and
  // that weight is repeated in its three values.
  mask.pixels[3] = 100;
  mask.pixels[4] = 0;
  mask.pixels[5] = 0;
  const RoiMask roi = warp_mask_to_paste_roi(mask, 0, 0, 2, 1, kIdentityAffine);
  ASSERT_EQ(roi.values.size(), 6u);
  EXPECT_EQ(roi.weight(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(roi.weight(0, 1), 100.0f / 765.0f);
  EXPECT_EQ(roi.values[4], roi.values[3]);
  EXPECT_EQ(roi.values[5], roi.values[3]);
}

// Row 256 crosses the fade at the left border, where the first three template values are 0, 15 and
// 31; the centre holds 255 and so gives a weight of exactly 1.
TEST(WarpMaskTemplateToRoi, TemplateValuesOver255) {
  const RoiMask roi = warp_mask_template_to_roi(0, 256, 3, 1, kIdentityAffine);
  EXPECT_EQ(roi.weight(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(roi.weight(0, 1), 15.0f / 255.0f);
  EXPECT_FLOAT_EQ(roi.weight(0, 2), 31.0f / 255.0f);
  EXPECT_EQ(warp_mask_template_to_roi(256, 256, 1, 1, kIdentityAffine).weight(0, 0), 1.0f);
}

// The template's own warp must agree bit for bit with the general mask warp, which serves as the
// reference. Any change to the arithmetic of one has to be made in the other as well.
TEST(WarpMaskTemplateToRoi, GivesTheWeightsOfTheTemplateWarpedAsAnRgbMask) {
  const std::span<const uint8_t> grey = border_fade_template();
  Rgb8Image rgb{kBorderFadeTemplateSide, kBorderFadeTemplateSide, std::vector<uint8_t>(grey.size() * 3)};
  // Repeating each grey value three times leaves the channel mean equal to that value, so both
  // paths start from the same weights.
  for (size_t k = 0; k < rgb.pixels.size(); ++k) rgb.pixels[k] = grey[k / 3];
  // A turn by 0.3 radians, which the last case combines with a scale of 0.8.
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const struct {
    const char* name;
    AffineMatrix to_crop;
    int32_t x, y;
    uint32_t w, h;
  } cases[] = {
      {"identity over the fade", kIdentityAffine, 0, 0, 512, 512},
      {"scaled down with a fractional shift", {1.37f, 0, -13.4f, 0, 1.37f, 7.7f}, 5, 3, 400, 380},
      {"turned, partly outside the template", {c * 0.8f, -s * 0.8f, 120.5f, s * 0.8f, c * 0.8f, -60.25f}, -20, 10, 700,
       650},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const RoiMask expected = warp_mask_to_paste_roi(rgb, test.x, test.y, test.w, test.h, test.to_crop);
    const RoiMask mask = warp_mask_template_to_roi(test.x, test.y, test.w, test.h, test.to_crop);
    ASSERT_EQ(mask.values.size(), expected.values.size());
    EXPECT_TRUE(mask.values == expected.values);
    // Equal masks would prove little if they held nothing but 0 and 1, so each case must also
    // reach the fade, where interpolation matters.
    EXPECT_GT(std::count_if(mask.values.begin(), mask.values.end(), [](float v) { return v > 0 && v < 1; }), 0);
  }
}

// A 5 × 5 patch of 100 with 200 in the middle.
Rgb8Image sharpen_fixture() {
  Rgb8Image image = flat_rgb(5, 5, 100);
  set_pixel(image, 2, 2, 200);
  return image;
}

// The expected values are for pixels (2, 2), (0, 0) and (1, 1) of the 5 × 5 fixture.
struct SharpenCase {
  const char* name;
  float mask_weight;
  float amount;
  uint8_t centre, corner, next_to_centre;
};

// A pixel moves away from its window mean by weight² · amount · (pixel − mean). At amount 0.5 the
// centre becomes 200 + 0.5 · 96 = 248 and the corner 100 − 0.5 · 11.1 = 94.4, cut to 94. A weight
// of 0.24 squares to 0.0576, below the threshold of 0.06, so nothing moves; zero and negative
// amounts change nothing either.
TEST(SharpenFaceRoi, MaskedUnsharpWithClippedWindows) {
  for (const auto& c : {
           // Window means: centre 104 (all 25), corner 111.1 (9 pixels), (1, 1) 106.25 (16 pixels); results
           // are truncated.
           SharpenCase{"full mask", 1.0f, 0.5f, 248, 94, 96},
           SharpenCase{"strong amount clamps", 1.0f, 2.0f, 255, 77, 87},
           SharpenCase{"weight below the threshold", 0.24f, 1.0f, 200, 100, 100},
           SharpenCase{"amount 0", 1.0f, 0.0f, 200, 100, 100},
           SharpenCase{"negative amount", 1.0f, -1.0f, 200, 100, 100},
       }) {
    SCOPED_TRACE(c.name);
    Rgb8Image image = sharpen_fixture();
    sharpen_face_roi(image, 5, 5, flat_mask(5, 5, c.mask_weight), c.amount);
    EXPECT_EQ(red_at(image, 2, 2), c.centre);
    EXPECT_EQ(red_at(image, 0, 0), c.corner);
    EXPECT_EQ(red_at(image, 1, 1), c.next_to_centre);
  }
}

// Each pixel against the mean of its 5 × 5 window summed directly, on noise under a graded mask, in a region
// narrower than the image so that the row strides differ.
TEST(SharpenFaceRoi, EveryPixelMatchesItsDirectlySummedWindow) {
  const uint32_t width = 61, height = 47, rw = 53, rh = 41;
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  // A fixed seed and wrapping 32-bit arithmetic give the same noise in each run; the top byte of
  // the state becomes the sample.
  uint32_t state = 7;
  for (auto& v : image.pixels) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  RoiMask mask{rw, rh, std::vector<float>(size_t{rw} * rh * 3)};
  for (uint32_t i = 0; i < rh; ++i) {
    // Weights grow from 0 to 92 / 70, about 1.31, so the mask covers both limits: pixels with i +
    // j up to 17 stay below the threshold, and those past 70 are capped at 1.
    for (uint32_t j = 0; j < rw; ++j) std::fill_n(mask.values.begin() + (size_t{i} * rw + j) * 3, 3, (i + j) / 70.0f);
  }
  // Windows are summed over this copy because sharpening works in place: a mean that took in
  // already sharpened neighbours would differ.
  const Rgb8Image before = image;
  const float amount = 0.7f;
  sharpen_face_roi(image, rw, rh, mask, amount);
  for (uint32_t t = 0; t < height; ++t) {
    for (uint32_t j = 0; j < width; ++j) {
      for (size_t c = 0; c < 3; ++c) {
        const size_t at = (size_t{t} * width + j) * 3 + c;
        uint8_t expected = before.pixels[at];
        // Pixels outside the region get weight 0 and must keep their value. The first argument of
        // weight is the row, the second the column.
        const float m = t < rh && j < rw ? std::fmin(mask.weight(t, j), 1.0f) : 0.0f;
        if (m * m >= 0.06f) {
          uint64_t sum = 0, count = 0;
          // The window is cut at the region's edge, not at the image's, so pixels beyond rw and rh
          // never enter a mean. The test t >= 2 keeps the unsigned subtraction from wrapping near
          // the top.
          for (uint32_t y = t >= 2 ? t - 2 : 0; y < std::min(t + 3, rh); ++y) {
            for (uint32_t x = j >= 2 ? j - 2 : 0; x < std::min(j + 3, rw); ++x, ++count) {
              sum += before.pixels[(size_t{y} * width + x) * 3 + c];
            }
          }
          // Dividing in double and narrowing afterwards matters for exact equality, since the
          // result is truncated and a tiny difference near a whole number would shift it by one.
          const auto mean = static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
          const auto orig = static_cast<float>(before.pixels[at]);
          expected = static_cast<uint8_t>(std::fmin(std::fmax(orig + m * m * amount * (orig - mean), 0.0f), 255.0f));
        }
        ASSERT_EQ(image.pixels[at], expected) << j << "," << t << " channel " << c;
      }
    }
  }
  // Fails if sharpening did nothing at all.
  EXPECT_NE(image.pixels, before.pixels);
}

// The mask is 4 wide for a region 5 wide. With full weight and amount 1 the centre would otherwise
// change, so equality shows that the call leaves the image alone.
TEST(SharpenFaceRoi, MaskSmallerThanTheRegionChangesNothing) {
  Rgb8Image image = sharpen_fixture();
  sharpen_face_roi(image, 5, 5, flat_mask(4, 5, 1.0f), 1.0f);
  EXPECT_EQ(image.pixels, sharpen_fixture().pixels);
}

TEST(PasteFaceIntoPhoto, BlendsByMaskAndCoverageInsideTheRectangle) {
  const Rgb8Image face = flat_rgb(20, 20, 200);
  const Rgb8Image photo = flat_rgb(30, 30, 0);
  // The rectangle covers columns 16 to 21 and rows 5 to 8, while the 20-pixel face ends at column
  // 19. Pixel (19, 8) is therefore the last one pasted, and columns 20 and 21 keep the photo
  // despite a full mask.
  const Rgb8Image full = paste_face_into_photo(face, photo, kIdentityAffine, flat_mask(6, 4, 1.0f), {16, 5, 6, 4}, 0);
  EXPECT_EQ(red_at(full, 16, 5), 200);
  EXPECT_EQ(red_at(full, 19, 8), 200);
  EXPECT_EQ(red_at(full, 20, 5), 0);  // beyond the face: no coverage
  EXPECT_EQ(red_at(full, 15, 5), 0);
  EXPECT_EQ(red_at(full, 16, 9), 0);
  // Half weight gives 200 · 0.5 + 0 · 0.5 = 100, and the NaN passed last must not reach the
  // pixels.
  const Rgb8Image half = paste_face_into_photo(face, photo, kIdentityAffine, flat_mask(6, 4, 0.5f), {16, 5, 6, 4}, NAN);
  EXPECT_EQ(red_at(half, 17, 6), 100);
  // Rectangles that do not fit, the last two only once x + w and y + h are summed in 64 bits.
  for (const PasteRoi roi :
       {PasteRoi{26, 5, 6, 4}, PasteRoi{0xFFFFFFF0u, 5, 0x20, 4}, PasteRoi{5, 0xFFFFFFFFu, 6, 2}}) {
    SCOPED_TRACE(::testing::Message() << roi.x << "," << roi.y);
    // In 32 bits 0xFFFFFFF0 + 0x20 would wrap to 16 and seem to fit a 30-pixel photo. The mask is
    // at least as large as each rectangle, so its size is no reason for the photo to stay
    // unchanged.
    const Rgb8Image outside = paste_face_into_photo(face, photo, kIdentityAffine, flat_mask(0x20, 4, 1.0f), roi, 0);
    EXPECT_EQ(outside.pixels, photo.pixels);
  }
}

// A photo of several MiB, copied in parts on the pool: every byte outside the rectangle comes back in place.
TEST(PasteFaceIntoPhoto, ALargePhotoKeepsEveryPixelOutsideTheRectangle) {
  Rgb8Image photo = flat_rgb(1001, 701, 0);
  // Values stay within 0..250, so a pasted 255 cannot be mistaken for the photo. The i / 4093 term
  // breaks the repetition after 251 bytes, which could otherwise hide a part copied to the wrong
  // offset.
  for (size_t i = 0; i < photo.pixels.size(); ++i) photo.pixels[i] = static_cast<uint8_t>((i * 131 + i / 4093) % 251);
  const PasteRoi roi{400, 300, 40, 50};
  const Rgb8Image full = paste_face_into_photo(flat_rgb(512, 512, 255), photo, kIdentityAffine,
                                               flat_mask(roi.width, roi.height, 1.0f), roi, 0);
  ASSERT_EQ(full.pixels.size(), photo.pixels.size());
  // Counting the differing pixels gives one failure with a total instead of a message for each
  // pixel.
  size_t changed_outside = 0;
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      const bool inside = x >= roi.x && x < roi.x + roi.width && y >= roi.y && y < roi.y + roi.height;
      const size_t at = (size_t{y} * photo.width + x) * 3;
      if (inside) {
        EXPECT_EQ(full.pixels[at], 255) << x << "," << y;
      } else {
        const auto pixel = full.pixels.begin() + static_cast<ptrdiff_t>(at);
        changed_outside += !std::equal(pixel, pixel + 3, photo.pixels.begin() + static_cast<ptrdiff_t>(at));
      }
    }
  }
  EXPECT_EQ(changed_outside, 0u);
}

// A patch must have the size of the rectangle or of the photo. Value 7 at full weight differs from
// the base's 100, so a single written pixel would show.
TEST(PasteRoiPatch, PatchesThatDoNotFitChangeNothing) {
  const Rgb8Image base = flat_rgb(10, 4, 100);
  for (const auto& [name, patch, roi] : {
           std::tuple{"patch of neither size", flat_rgb(3, 3, 7), PasteRoi{0, 0, 4, 4}},
           std::tuple{"rectangle right of the photo", flat_rgb(4, 4, 7), PasteRoi{10, 0, 4, 4}},
           std::tuple{"rectangle below the photo", flat_rgb(4, 4, 7), PasteRoi{0, 4, 4, 4}},
           std::tuple{"empty rectangle", flat_rgb(0, 4, 7), PasteRoi{0, 0, 0, 4}},
       }) {
    SCOPED_TRACE(name);
    Rgb8Image out = base;
    paste_roi_patch(out, patch, base, roi, flat_mask(roi.width, roi.height, 1.0f));
    EXPECT_EQ(out.pixels, base.pixels);
  }
  Rgb8Image out = base;
  // Here the base is 9 wide and the output 10. The merge subtracts one from the other pixel by
  // pixel, so unequal sizes change nothing.
  paste_roi_patch(out, flat_rgb(4, 4, 7), flat_rgb(9, 4, 100), {0, 0, 4, 4}, flat_mask(4, 4, 1.0f));
  EXPECT_EQ(out.pixels, base.pixels);
}

// The merge computes (out − base) · (1 − weight) + patch, so the patch must already hold the
// blended pixel. At column 3, face B has weight 0 and patch 100: (200 − 100) · 1 + 100 = 200 keeps
// face A's change.
TEST(PasteRoiPatch, OverlappingFacesKeepEachOther) {
  const Rgb8Image base = flat_rgb(10, 4, 100);
  // Face A over columns 0..5 changes 0..3; face B over columns 3..9 changes 6..9. Each patch equals the base
  // where its mask is 0.
  Rgb8Image patch_a = flat_rgb(6, 4, 100);
  RoiMask mask_a = flat_mask(6, 4, 0.0f);
  Rgb8Image patch_b = flat_rgb(7, 4, 100);
  RoiMask mask_b = flat_mask(7, 4, 0.0f);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      set_pixel(patch_a, x, y, 200);
      std::fill_n(mask_a.values.begin() + static_cast<ptrdiff_t>((y * 6 + x) * 3), 3, 1.0f);
      // The offset of 3 is inside patch B; with its rectangle also starting at 3, the change lands
      // on photo columns 6 to 9.
      set_pixel(patch_b, x + 3, y, 50);
      std::fill_n(mask_b.values.begin() + static_cast<ptrdiff_t>((y * 7 + x + 3) * 3), 3, 1.0f);
    }
  }
  Rgb8Image out = base;
  paste_roi_patch(out, patch_a, base, {0, 0, 6, 4}, mask_a);
  paste_roi_patch(out, patch_b, base, {3, 0, 7, 4}, mask_b);
  const std::vector<uint8_t> expected_row{200, 200, 200, 200, 100, 100, 50, 50, 50, 50};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(red_at(out, x, y), expected_row[x]) << x << "," << y;
  }
}

TEST(PasteRoiPatch, PartialWeightsCarryEarlierChangesAndRoundAway) {
  const Rgb8Image base = flat_rgb(4, 1, 100);
  Rgb8Image out = flat_rgb(4, 1, 101);
  // (101 − 100) · 0.5 + 150 = 150.5 → 151; a photo-sized patch is read at photo coordinates.
  Rgb8Image patch = flat_rgb(4, 1, 150);
  set_pixel(patch, 3, 0, 20);
  // The rectangle runs to column 7 of a 4-pixel photo and is clipped to columns 2 and 3. Column 3
  // gives 0.5 + 20 = 20.5, rounded to 21.
  paste_roi_patch(out, patch, base, {2, 0, 5, 1}, flat_mask(5, 1, 0.5f));
  EXPECT_EQ(red_at(out, 0, 0), 101);
  EXPECT_EQ(red_at(out, 2, 0), 151);
  EXPECT_EQ(red_at(out, 3, 0), 21);
}

// The mask has to cover just the clipped part, 2 pixels here, not the stated width.
TEST(PasteRoiPatch, AWideRectangleFromTheWireIsClippedToThePhoto) {
  const Rgb8Image base = flat_rgb(4, 1, 100);
  Rgb8Image out = base;
  // A photo-sized patch; x + w would wrap in 32 bits.
  paste_roi_patch(out, flat_rgb(4, 1, 30), base, {2, 0, 0xFFFFFFFFu, 1}, flat_mask(2, 1, 1.0f));
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{100, 100, 100, 100, 100, 100, 30, 30, 30, 30, 30, 30}));
}

struct MergeRoundingCase {
  uint8_t out, base, patch;
  float weight;
  uint8_t expected;
};

// A difference of −1 at half weight over patch 1 gives 0.5, rounded to 1; over patch 0 it gives
// −0.5, clamped to 0. NaN and negative weights count as 0, so the earlier change is carried in
// full: 1 + 150 = 151. Weights above 1 count as 1 and leave the patch value, 150.
TEST(PasteRoiPatch, RoundsHalfAwayFromZeroAndClamps) {
  for (const auto& c : {MergeRoundingCase{101, 100, 150, 0.5f, 151},
                        {100, 101, 1, 0.5f, 1},
                        {100, 101, 0, 0.5f, 0},
                        {255, 0, 200, 0.5f, 255},
                        {0, 255, 200, 0.5f, 73},
                        {0, 255, 100, 0.5f, 0},
                        {10, 0, 0, 0.25f, 8},
                        {101, 100, 150, NAN, 151},
                        {101, 100, 150, 2.0f, 150},
                        {101, 100, 150, -1.0f, 151}}) {
    // Without the int casts the uint8_t values would be printed as characters.
    SCOPED_TRACE(::testing::Message() << int{c.out} << " " << int{c.base} << " " << int{c.patch} << " " << c.weight);
    Rgb8Image out = flat_rgb(1, 1, c.out);
    paste_roi_patch(out, flat_rgb(1, 1, c.patch), flat_rgb(1, 1, c.base), {0, 0, 1, 1}, flat_mask(1, 1, c.weight));
    EXPECT_EQ(red_at(out, 0, 0), c.expected);
  }
}

}  // namespace
}  // namespace engine
