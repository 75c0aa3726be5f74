/*
 * Tests the small JPEG previews of a face region: first the size rule alone, then an encoded
 * image, then a face cut out of a photo by its landmarks. The JPEGs are decoded again, so the
 * sizes checked are those a reader gets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/jpeg/jpeg_turbo_decode.h"
#include "live_portrait/roi_preview.h"

namespace engine {
namespace {

struct PreviewSizeCase {
  PixelSize input;
  PixelSize expected;
};

// The shorter side scales along and is rounded: 10 · 640 / 1281 = 4.996 gives 5. It never drops
// below 1, as 2000 × 1 shows, and small images are not enlarged.
TEST(RoiPreview, LongSideShrinksTo640) {
  for (const auto& c : {PreviewSizeCase{{1281, 10}, {640, 5}}, {{2000, 1}, {640, 1}}, {{10, 1281}, {5, 640}},
                        {{640, 300}, {640, 300}}, {{641, 641}, {640, 640}}, {{1, 1}, {1, 1}}}) {
    SCOPED_TRACE(testing::Message() << c.input.width << "x" << c.input.height);
    EXPECT_EQ(roi_preview_size(c.input.width, c.input.height), c.expected);
  }
}

TEST(RoiPreview, EncodedJpegHasThePreviewSize) {
  const Rgb8Image wide{1281, 10, std::vector<uint8_t>(1281 * 10 * 3, 120)};
  auto jpeg = encode_roi_preview_jpeg(wide);
  ASSERT_TRUE(jpeg.has_value());
  auto decoded = decode_jpeg_turbo_rgb8(*jpeg);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 640u);
  EXPECT_EQ(decoded->height, 5u);
}

TEST(RoiPreview, FaceRectangleOfAnUprightFace) {
  // Eyes at y 100, mouth at y 200: a crop of 2.25 × 100 pixels, cut with a 2-pixel margin.
  std::vector<FacePoint> points(106, FacePoint{150, 150});
  for (size_t i : {33, 35, 39, 40}) points[i] = {100, 100};
  for (size_t i : {87, 89, 93, 94}) points[i] = {200, 100};
  for (size_t i : {52, 61}) points[i] = {150, 200};
  const Rgb8Image photo{400, 400, std::vector<uint8_t>(400 * 400 * 3, 60)};
  auto jpeg = face_roi_preview_jpeg(photo, points, 2.25f);
  ASSERT_TRUE(jpeg.has_value());
  auto decoded = decode_jpeg_turbo_rgb8(*jpeg);
  ASSERT_TRUE(decoded.has_value());
  // Side 225 around (150, 121.875): x from floor(37.5 − 2) to ceil(262.5 + 2), y from floor(9.375 − 2) to
  // ceil(234.375 + 2).
  EXPECT_EQ(decoded->width, 230u);
  // From 35 to 265 and from 7 to 237 are both 230, below 640, so no shrinking hides the size of
  // the cut.
  EXPECT_EQ(decoded->height, 230u);
}

}  // namespace
}  // namespace engine
