/*
 * Builds faces with hand-drawn parsing masks over a 128 × 128 picture and checks which pixels
 * tooth whitening changes and by how much. The open mouth is class 11, and lips drawn over it as
 * class 12 or 13 close it. The mask is looked at both on its own, as a soft map with a box, and
 * through its effect on the image. Pixels outside the box must stay bit-identical, so those
 * comparisons use exact equality.
 */
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"

#include <gtest/gtest.h>

#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"

namespace engine {
namespace {

constexpr uint32_t kTeethImageSide = 128;

struct TeethBlock {
  uint32_t first_row, last_row, first_col, last_col;  // image pixels, ends excluded
};

// A face whose 512 face space covers the whole 128 × 128 image; each class is 1 over its image block.
RetouchFace teeth_test_face(std::vector<std::pair<uint32_t, TeethBlock>> classes) {
  RetouchFace face;
  face.parsing = FaceParsingEntry{};
  // The affine takes face space to image space at a quarter of the size, which is why block edges
  // are multiplied by 4 when the mask is drawn.
  face.parsing->affine = {0.25f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f};
  for (const auto& [id, block] : classes) {
    std::vector<float>& mask = face.parsing->masks[id];
    mask.assign(512 * 512, 0.0f);
    for (uint32_t v = block.first_row * 4; v < block.last_row * 4; ++v)
      for (uint32_t u = block.first_col * 4; u < block.last_col * 4; ++u) mask[v * 512 + u] = 1.0f;
  }
  return face;
}

WorkingRgb teeth_test_image(Rgb3f encoded) {
  const Rgb3f pixel = srgb_pixel_to_working(encoded);
  WorkingRgb image{std::vector<float>(std::size_t{kTeethImageSide} * kTeethImageSide * 3), kTeethImageSide,
                   kTeethImageSide};
  for (std::size_t i = 0; i < std::size_t{kTeethImageSide} * kTeethImageSide; ++i)
    std::copy(pixel.begin(), pixel.end(), &image.data[i * 3]);
  return image;
}

Rgb3f teeth_pixel_at(const WorkingRgb& image, std::size_t row, std::size_t col) {
  const float* p = &image.data[(row * image.width + col) * 3];
  return {p[0], p[1], p[2]};
}

TEST(TeethWhitening, TheGateOpensBetweenDarkAndBrightTeeth) {
  // The gate is exactly 0 up to 0.15 and exactly 1 at 0.35, with one half at the midpoint 0.25.
  // Exact ends matter because a gate of 0 must leave dark pixels unchanged to the last bit.
  EXPECT_EQ(teeth_brightness_gate(0.1f), 0.0f);
  EXPECT_EQ(teeth_brightness_gate(0.15f), 0.0f);
  EXPECT_NEAR(teeth_brightness_gate(0.25f), 0.5f, 1e-6f);
  EXPECT_EQ(teeth_brightness_gate(0.35f), 1.0f);
  EXPECT_LT(teeth_brightness_gate(0.2f), 0.5f);
}

TEST(TeethWhitening, NothingToWhitenLeavesTheImage) {
  const WorkingRgb image = teeth_test_image({0.9f, 0.85f, 0.7f});
  const TeethBlock mouth{40, 80, 40, 80};
  // The lip class covers the same block as the mouth, so no open area remains. The next list has
  // lips without any class 11.
  const std::vector<RetouchFace> closed{teeth_test_face({{11, mouth}, {12, mouth}})};
  const std::vector<RetouchFace> lips_only{teeth_test_face({{12, mouth}, {13, mouth}})};
  const std::vector<RetouchFace> unparsed{RetouchFace{}};
  const std::vector<RetouchFace> open{teeth_test_face({{11, mouth}})};
  EXPECT_EQ(whiten_teeth(closed, image, 1.0f)->data, image.data);
  EXPECT_EQ(whiten_teeth(lips_only, image, 1.0f)->data, image.data);
  EXPECT_EQ(whiten_teeth(unparsed, image, 1.0f)->data, image.data);
  EXPECT_EQ(whiten_teeth({}, image, 1.0f)->data, image.data);
  EXPECT_EQ(whiten_teeth(open, image, 0.0f)->data, image.data);
  // No channel exceeds 0.1 in encoded form, which is below the 0.15 where the gate starts to open.
  const WorkingRgb dark = teeth_test_image({0.1f, 0.08f, 0.08f});  // tongue and shadow drop out at the gate
  EXPECT_EQ(whiten_teeth(open, dark, 1.0f)->data, dark.data);
}

TEST(TeethWhitening, TheMaskCoversTheOpenMouthInItsGrownBoxAndNothingWithoutOne) {
  const WorkingRgb image = teeth_test_image({0.9f, 0.85f, 0.7f});
  const std::vector<RetouchFace> open{teeth_test_face({{11, {40, 60, 50, 80}}})};
  const auto teeth = teeth_whitening_mask(open, image);
  ASSERT_TRUE(teeth);
  // The mouth's rows 40 to 59 and columns 50 to 79 grow by 5 on both sides, and the box ends are
  // included.
  EXPECT_EQ(teeth->box, (MaskBox{35, 64, 45, 84}));  // the mouth's last row and column grown by 5
  // The mask has a soft edge: nearly full in the middle of the mouth, nearly nothing at the corner
  // of the grown box, so no hard border shows in the picture.
  EXPECT_GT(teeth->mask.at(50, 65), 0.95f);
  EXPECT_LT(teeth->mask.at(35, 45), 0.05f);
  const std::vector<RetouchFace> closed{teeth_test_face({{11, {40, 60, 50, 80}}, {12, {40, 60, 50, 80}}})};
  EXPECT_FALSE(teeth_whitening_mask(closed, image));
  EXPECT_FALSE(teeth_whitening_mask({}, image));
}

TEST(TeethWhitening, FullStrengthLiftsValueAndCutsSaturation) {
  const Rgb3f teeth{0.9f, 0.85f, 0.7f};
  const WorkingRgb image = teeth_test_image(teeth);
  // The block is large so that pixel (64, 64) lies 40 pixels from the edge, where the soft mask no
  // longer weakens the full-strength numbers.
  const std::vector<RetouchFace> faces{teeth_test_face({{11, {24, 104, 24, 104}}})};
  const WorkingRgb out = *whiten_teeth(faces, image, 1.0f);
  const Hsv before = skin_rgb_to_hsv(teeth, 1e-6f);
  const Hsv after = skin_rgb_to_hsv(working_pixel_to_srgb_plain(teeth_pixel_at(out, 64, 64)), 1e-6f);
  // Value goes from 0.9 to 0.9 + 0.1 · 0.144 = 0.9144, and saturation from 0.2222 to 0.1422. Hue
  // stays at 45 degrees.
  EXPECT_NEAR(after.v, before.v + (1.0f - before.v) * 0.144f, 1e-4f);
  EXPECT_NEAR(after.s, before.s * 0.64f, 1e-4f);
  EXPECT_NEAR(after.h, before.h, 0.01f);
  EXPECT_EQ(teeth_pixel_at(out, 10, 10), teeth_pixel_at(image, 10, 10));  // beyond the grown box
}

TEST(TeethWhitening, OnlyTheOpenMouthOfTwoFacesIsProcessed) {
  const WorkingRgb image = teeth_test_image({0.9f, 0.85f, 0.7f});
  const TeethBlock left{50, 70, 10, 40};
  const TeethBlock right{50, 70, 80, 110};
  // The right mouth is closed by class 13 over the same block. The left box ends at column 39 + 5
  // = 44, so the columns from 46 on, the closed mouth included, must keep their exact values.
  const std::vector<RetouchFace> faces{teeth_test_face({{11, left}}), teeth_test_face({{11, right}, {13, right}})};
  const WorkingRgb out = *whiten_teeth(faces, image, 1.0f);
  EXPECT_NE(teeth_pixel_at(out, 60, 25), teeth_pixel_at(image, 60, 25));
  for (std::size_t row = 0; row < kTeethImageSide; ++row)
    for (std::size_t col = 46; col < kTeethImageSide; ++col)
      ASSERT_EQ(teeth_pixel_at(out, row, col), teeth_pixel_at(image, row, col)) << row << "," << col;
}

TEST(TeethWhitening, AMouthAtTheCornerIsClampedToTheImage) {
  const WorkingRgb image = teeth_test_image({0.9f, 0.85f, 0.7f});
  // Growing these blocks by 5 would start at −5 or end at 132, so the box has to be cut to 0 and
  // 127 before pixels are addressed.
  for (const TeethBlock& corner : {TeethBlock{0, 12, 0, 12}, TeethBlock{116, 128, 116, 128}}) {
    const std::vector<RetouchFace> faces{teeth_test_face({{11, corner}})};
    const WorkingRgb out = *whiten_teeth(faces, image, 1.0f);
    const std::size_t row = corner.first_row + 5;
    const std::size_t col = corner.first_col + 5;
    // Blue is the lowest channel of this yellowish tone, so the higher value and the lower
    // saturation both push it up.
    EXPECT_GT(working_pixel_to_srgb_plain(teeth_pixel_at(out, row, col))[2],
              working_pixel_to_srgb_plain(teeth_pixel_at(image, row, col))[2]);
  }
}

}  // namespace
}  // namespace engine
