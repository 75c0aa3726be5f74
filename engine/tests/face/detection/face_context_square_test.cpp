// The context square around a face: its side, its placement inside the photo and the 1024 × 1024 cut.
#include <gtest/gtest.h>

#include "face/detection/face_context_square.h"
#include "image/rgb8_to_rgba_f32.h"

namespace engine::testing {
namespace {

// The rows fit a side of the larger of twice the longer box side and that side plus 32, at least
// 48, and at most the photo's shorter side. The square is centred on the box, then pushed inside
// the photo: for the box at 990 the centre 995 gives 971, limited to 1000 − 48 = 952. In the
// rounding row 105.5 − 24 = 81.5 becomes 82.
TEST(FaceContextSquare, SideAndPlacement) {
  const struct {
    const char* name;
    uint32_t w, h;
    FaceBox box;
    SquareRegion square;
  } cases[] = {
      {"20x30 box: pad 16, side 62", 1000, 1000, {100, 100, 20, 30}, {79, 84, 62}},
      {"10x10 box: side 42 raised to 48", 1000, 1000, {100, 100, 10, 10}, {81, 81, 48}},
      {"100x60 box: twice the larger side", 1000, 1000, {300, 300, 100, 60}, {250, 230, 200}},
      {"half rounds away from zero", 1000, 1000, {100.5f, 100, 10, 10}, {82, 81, 48}},
      {"top-left corner", 1000, 1000, {0, 0, 10, 10}, {0, 0, 48}},
      {"bottom-right corner", 1000, 1000, {990, 990, 10, 10}, {952, 952, 48}},
      {"narrow photo limits the side", 40, 300, {10, 100, 10, 10}, {0, 85, 40}},
      {"square larger than the photo", 150, 120, {20, 20, 100, 100}, {10, 0, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(face_context_square(c.w, c.h, c.box), c.square) << c.name;
}

TEST(CropFaceContextSquare, CutsTheSquareInBothPixelForms) {
  // Left half red, right half blue; the face sits in the blue half.
  Rgb8Image photo{400, 200, std::vector<uint8_t>(400 * 200 * 3)};
  for (uint32_t y = 0; y < 200; ++y) {
    // Channel 0 is red and channel 2 blue; the other bytes keep their initial zero.
    for (uint32_t x = 0; x < 400; ++x) photo.pixels[(y * 400 + x) * 3 + (x < 200 ? 0 : 2)] = 255;
  }
  DetectedFace face;
  // The centre is (300, 100) and the side 2 × 40 = 80, so the square spans x from 260 to 340,
  // wholly in the blue half.
  face.box = {280, 80, 40, 40};
  const auto from_rgb8 = crop_face_context_square(photo, face);
  const auto from_float = crop_face_context_square(convert_rgb8_image(photo), face);
  // Both results are dereferenced below, so a failed crop has to end the test here.
  ASSERT_TRUE(from_rgb8 && from_float);
  EXPECT_EQ((SquareRegion{from_rgb8->left, from_rgb8->top, from_rgb8->side}), (SquareRegion{260, 60, 80}));
  EXPECT_EQ((SquareRegion{from_float->left, from_float->top, from_float->side}), (SquareRegion{260, 60, 80}));
  for (const FaceRoiCrop* crop : {&*from_rgb8, &*from_float}) {
    ASSERT_EQ(crop->image.width, 1024u);
    ASSERT_EQ(crop->image.height, 1024u);
    // No red and full blue in the first pixel show that the cut came from the blue half.
    EXPECT_EQ(crop->image.pixels[0], 0);
    EXPECT_EQ(crop->image.pixels[2], 255);
    EXPECT_EQ(crop->image.pixels.back(), 255);
  }
}

}  // namespace
}  // namespace engine::testing
