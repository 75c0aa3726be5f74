// crop_face_avatar: where the avatar square lands for boxes and landmarks, and the JPEG it comes back as.
#include "face_cluster/face_avatar_crop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/pixel_convert.h"
#include "support/jpeg_test_images.h"

namespace engine {
namespace {

// Checks the avatar crop in two stages: first the square alone, as left, top and side on a 1000 ×
// 800 photo, then the JPEG cut from real pixels. Small builders make the requests, starting from a
// plain box and adding eyes, nose and mouth, so that cases differ only in the landmarks under
// test. The square tests need no image, which lets them pin exact numbers; the JPEG tests decode
// the result and look at its size, sampling and colours.
FaceAvatarRequest box(float x, float y, float width, float height) {
  FaceAvatarRequest request;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  return request;
}

// Both eyes get the same y, so the eye line is level. The nose values stay optional one by one,
// because a nose with just one coordinate has to be tested as well.
FaceAvatarRequest with_eyes(FaceAvatarRequest r, float left_x, float right_x, float eye_y, std::optional<float> nose_x,
                            std::optional<float> nose_y) {
  r.left_eye_x = left_x;
  r.left_eye_y = eye_y;
  r.right_eye_x = right_x;
  r.right_eye_y = eye_y;
  r.nose_x = nose_x;
  r.nose_y = nose_y;
  return r;
}

// The corners sit at x = 470 and 530, evenly around the eye midpoint of kFace at 500. Passing no
// right_y leaves three of the four mouth values set.
FaceAvatarRequest with_mouth(FaceAvatarRequest r, float left_y, std::optional<float> right_y) {
  r.left_mouth_x = 470;
  r.left_mouth_y = left_y;
  r.right_mouth_x = 530;
  r.right_mouth_y = right_y;
  return r;
}

const FaceAvatarRequest kBox = box(400, 300, 100, 120);
// Built from kBox, so it has to stay below it: objects at namespace scope in one file are
// initialised in the order of their definition.
const FaceAvatarRequest kFace = with_eyes(kBox, 450, 550, 400, 500.0f, 450.0f);

TEST(FaceAvatarSquare, PlacesTheSquareByBoxOrLandmarks) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    uint32_t reference_width, reference_height;
    FaceAvatarRequest request;
    bool upper_body;
    AvatarSquare expected;
  };
  // Expected values are left, top and side. The plain box has its middle at x = 450, and 247 + 405
  // / 2 = 449.5 is centred on it; with landmarks the middle moves to the eyes, 257 + 485 / 2 =
  // 499.5. Upper body makes the square larger but keeps its top. At the right edge 713 + 286 = 999
  // stays within the width of 1000, while at the left edge the side remains 405 and left stops at
  // 0.
  const std::vector<Case> cases = {
      {"box", 1000, 800, kBox, false, {247, 117, 405}},
      {"box, upper body", 1000, 800, kBox, true, {224, 117, 451}},
      {"reference twice the photo", 2000, 1600, box(800, 600, 200, 240), false, {247, 117, 405}},
      {"box at the left edge: not centred any more", 1000, 800, box(0, 300, 100, 120), false, {0, 117, 405}},
      {"eyes and nose: chin below the nose", 1000, 800, kFace, false, {257, 150, 485}},
      {"eyes, nose and mouth: chin at the mouth", 1000, 800, with_mouth(kFace, 500, 500.0f), false, {250, 150, 500}},
      {"three mouth values: chin below the nose",
       1000,
       800,
       with_mouth(kFace, 500, std::nullopt),
       false,
       {257, 150, 485}},
      {"eyes, upper body", 1000, 800, kFace, true, {232, 150, 535}},
      {"eyes at the right edge: fitted twice",
       1000,
       800,
       with_eyes(kBox, 840, 940, 400, 890.0f, 450.0f),
       false,
       {713, 216, 286}},
      {"eyes without the nose's y: the box decides",
       1000,
       800,
       with_eyes(kBox, 450, 550, 400, 500.0f, std::nullopt),
       false,
       {247, 117, 405}},
      {"eyes without the nose's x: the box decides",
       1000,
       800,
       with_eyes(kBox, 450, 550, 400, std::nullopt, 450.0f),
       false,
       {247, 117, 405}},
      {"a box that is not a number: the image edges", 1000, 800, box(kNaN, kNaN, kNaN, kNaN), false, {0, 0, 800}},
  };
  for (const Case& c : cases) {
    // The photo is always 1000 × 800; only the reference size varies. Request coordinates count in
    // reference pixels, so x = 800 of 2000 is pixel 400 of the photo.
    const auto square = face_avatar_square(1000, 800, c.reference_width, c.reference_height, c.request, c.upper_body);
    ASSERT_TRUE(square) << c.name << ": " << square.error().text();
    EXPECT_EQ(*square, c.expected) << c.name << ": " << square->left << ", " << square->top << ", " << square->side;
  }
}

// Input that leaves no usable square must come back as an error and not as a square of side 0. A
// reference width of 0 and infinite values end in the same message as an empty box.
TEST(FaceAvatarSquare, ASquareWithoutSideIsRefused) {
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    uint32_t reference_width;
    FaceAvatarRequest request;
  };
  for (const Case& c :
       {Case{"empty box in the top left corner", 1000, box(0, 0, 0, 0)},
        Case{"empty box in the bottom right corner", 1000, box(1000, 800, 0, 0)},
        Case{"box beyond the photo", 1000, box(5000, 300, 100, 120)}, Case{"reference width 0", 0, kBox},
        Case{"infinite box", 1000, box(infinity, 0, infinity, 10)}}) {
    const auto square = face_avatar_square(1000, 800, c.reference_width, 800, c.request, false);
    ASSERT_FALSE(square) << c.name;
    EXPECT_EQ(square.error().text(), "无效的人脸边界框") << c.name;
  }
}

TEST(FaceAvatarSquare, ResizeHeightIsOneMoreOnlyWhenTheFloatProductOvershoots) {
  struct Case {
    uint32_t side_out, crop_side, height;
  };
  // In float, 7 / 13 is rounded slightly up, and times 13 it gives just over 7, which rounds up to
  // 8; 3 / 21 turns 3 into 4 in the same way. A crop side of 0 gives the output side itself.
  for (const Case& c : {Case{256, 405, 256}, Case{512, 1, 512}, Case{256, 4000, 256}, Case{7, 13, 8}, Case{3, 21, 4},
                        Case{256, 0, 256}}) {
    EXPECT_EQ(avatar_resize_height(c.side_out, c.crop_side), c.height) << c.side_out << " from " << c.crop_side;
  }
}

// A 1000 × 800 photo, red left of x = 500 and blue right of it.
DecodedImage two_colour_photo() {
  return to_decoded_image(testing::halves_image(1000, 800, {220, 30, 30}, {30, 30, 220}));
}

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failed read the caller gets a default header instead of
// reading an expected that holds an error.
JpegHeader header_of(const std::vector<uint8_t>& jpeg) {
  auto decompressor = TjHandle::decompressor();
  EXPECT_TRUE(decompressor);
  const auto header = read_jpeg_header(*decompressor, jpeg);
  EXPECT_TRUE(header) << header.error();
  return header.value_or(JpegHeader{});
}

TEST(CropFaceAvatar, CutsTheSquareAndEncodesIt444) {
  const auto jpeg = crop_face_avatar(two_colour_photo(), 1000, 800, kBox, false);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  const JpegHeader header = header_of(*jpeg);
  EXPECT_EQ(header.width, 256u);
  EXPECT_EQ(header.height, 256u);
  EXPECT_EQ(header.subsampling, kSubsamp444);
  // The square spans x 247…652, so the colour edge at 500 lands at (500 − 247) / 405 × 256 ≈ 160.
  const auto pixels = testing::tj_decode(*jpeg);
  // Samples 20 pixels to either side of the edge at 160, clear of the blending that resizing and
  // JPEG cause around it.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 140, 128), {220, 30, 30}, 12));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 180, 128), {30, 30, 220}, 12));

  // The first request left output_size at its default, which gave 256; this one shows that the
  // requested size decides and not the size of the cut.
  FaceAvatarRequest large = kBox;
  large.output_size = 512;
  const auto card = crop_face_avatar(two_colour_photo(), 1000, 800, large, false);
  ASSERT_TRUE(card) << card.error().text();
  EXPECT_EQ(header_of(*card).width, 512u);
  EXPECT_EQ(header_of(*card).height, 512u);
}

TEST(CropFaceAvatar, TakesAnyPixelLayoutAndOvershootingHeights) {
  // Sixteen-bit grey has neither the channel count nor the sample width of the RGB photo, so the
  // crop has to convert it before encoding.
  const DecodedImage grey = convert_layout(two_colour_photo(), PixelLayout::L16);
  const auto from_grey = crop_face_avatar(grey, 1000, 800, kBox, false);
  ASSERT_TRUE(from_grey) << from_grey.error().text();
  EXPECT_EQ(header_of(*from_grey).width, 256u);

  // A 13-pixel cut resized for a 7-pixel avatar is 7 × 8 before the square is taken from it.
  FaceAvatarRequest tiny = box(0, 0, 13, 13);
  tiny.output_size = 7;
  const auto small = crop_face_avatar(to_decoded_image(testing::gradient_image(13, 13)), 13, 13, tiny, false);
  ASSERT_TRUE(small) << small.error().text();
  EXPECT_EQ(header_of(*small).width, 7u);
  // The extra row must not reach the result: the avatar is 7 × 7 although the resized cut was 8
  // high.
  EXPECT_EQ(header_of(*small).height, 7u);
}

TEST(CropFaceAvatar, BadRequestsAreErrors) {
  FaceAvatarRequest huge = kBox;
  // The message quotes the refused size, so this number appears again in the expected text.
  huge.output_size = 5000;
  const auto too_large = crop_face_avatar(two_colour_photo(), 1000, 800, huge, false);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().text(), "头像边长超出上限: 5000");

  FaceAvatarRequest none = kBox;
  none.output_size = 0;
  EXPECT_FALSE(crop_face_avatar(two_colour_photo(), 1000, 800, none, false));

  const auto empty = crop_face_avatar(two_colour_photo(), 1000, 800, box(0, 0, 0, 0), false);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "无效的人脸边界框");

  // The box and reference size are valid here, yet an image of 0 × 0 pixels has no room for a
  // square and gives the same error as an empty box.
  const auto no_pixels =
      crop_face_avatar(DecodedImage{0, 0, PixelLayout::RGB8, std::vector<uint8_t>{}}, 1000, 800, kBox, false);
  ASSERT_FALSE(no_pixels);
  EXPECT_EQ(no_pixels.error().text(), "无效的人脸边界框");
}

}  // namespace
}  // namespace engine
