// Picture watermarks: decoding to RGBA, fitting into the box, and the failures.
#include "watermark/watermark_image.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "image/open_image.h"
#include "support/image_fixtures.h"
#include "watermark/raster_test_support.h"

namespace engine {
namespace {

using testing::pixel_at;
using testing::Rgba;

// The pictures are built byte by byte and written to a folder that each test gets for itself,
// because gtest makes a new fixture object per test.
class WatermarkImageTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
};

// The longer side, 2, grows to the box's 4, so the scale is 2 and the result is 4 × 2. Columns 0
// and 1 come from the red pixel and 2 and 3 from the blue. The checked columns 1 and 2 meet at the
// colour edge, where blending between the two would show first.
TEST_F(WatermarkImageTest, KeepsThePicturesAlphaAndFitsTheBox) {
  // 2 × 1 RGBA: a half-transparent red and an opaque blue.
  const std::vector<uint8_t> samples{255, 0, 0, 128, 0, 0, 255, 255};
  const std::string path = folder_.write("mark.png", testing::png_file(2, 1, 8, 6, testing::png_rows(samples, 8)));

  const RgbaRaster raster = load_watermark_image(path, 4.0f).value();
  ASSERT_EQ(std::pair(raster.width, raster.height), std::pair(4u, 2u));
  for (uint32_t row = 0; row < 2; ++row) {
    EXPECT_EQ(pixel_at(raster, 1, row), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(pixel_at(raster, 2, row), (Rgba{0, 0, 255, 255}));
  }
}

TEST_F(WatermarkImageTest, KeepsTheTransparentColourOfAnRgbPng) {
  // RGB samples with a tRNS chunk that makes pure red transparent.
  const std::vector<uint8_t> samples{255, 0, 0, 0, 0, 255};
  // For RGB samples a tRNS chunk holds three 16-bit big-endian values, so these bytes read as red
  // 255, green 0, blue 0.
  const std::vector<testing::PngChunk> transparent_red{{"tRNS", {0, 255, 0, 0, 0, 0}}};
  const std::string path =
      folder_.write("keyed.png", testing::png_file(2, 1, 8, 2, testing::png_rows(samples, 6), transparent_red));
  // The box equals the longer side, so the size stays 2 × 1 and each sample can be checked at its
  // own place.
  const RgbaRaster raster = load_watermark_image(path, 2.0f).value();
  EXPECT_EQ(pixel_at(raster, 0, 0)[3], 0);
  EXPECT_EQ(pixel_at(raster, 1, 0), (Rgba{0, 0, 255, 255}));
}

TEST_F(WatermarkImageTest, GreyAndOpaquePicturesBecomeOpaqueRgba) {
  const std::vector<uint8_t> grey{0, 200, 60, 255};
  const std::string grey_path = folder_.write("grey.png", testing::png_file(2, 2, 8, 0, testing::png_rows(grey, 2)));
  const RgbaRaster grey_raster = load_watermark_image(grey_path, 2.0f).value();
  // Two samples make a row, so (1, 0) is the 200 and (0, 1) is the 60.
  EXPECT_EQ(pixel_at(grey_raster, 1, 0), (Rgba{200, 200, 200, 255}));
  EXPECT_EQ(pixel_at(grey_raster, 0, 1), (Rgba{60, 60, 60, 255}));

  const std::string jpeg_path =
      folder_.write("mark.jpg", testing::encode_jpeg(testing::solid_rgb8(16, 8, 30, 140, 220), 0));
  const RgbaRaster jpeg_raster = load_watermark_image(jpeg_path, 8.0f).value();
  ASSERT_EQ(std::pair(jpeg_raster.width, jpeg_raster.height), std::pair(8u, 4u));
  // Alpha is every fourth byte from index 3. It must be exactly 255, while the colours below get a
  // margin because JPEG is lossy.
  for (size_t i = 3; i < jpeg_raster.pixels.size(); i += 4) ASSERT_EQ(jpeg_raster.pixels[i], 255);
  const Rgba centre = pixel_at(jpeg_raster, 4, 2);
  EXPECT_NEAR(centre[0], 30, 3);
  EXPECT_NEAR(centre[1], 140, 3);
  EXPECT_NEAR(centre[2], 220, 3);
}

TEST_F(WatermarkImageTest, ReportsUnreadablePicturesAndUnusableBoxes) {
  const std::string missing = (folder_.path() / "missing.png").string();
  const auto not_found = load_watermark_image(missing, 100.0f);
  ASSERT_FALSE(not_found.has_value());
  // The expected text is asked of open_image itself, so the loader has to pass that error on
  // unchanged, whatever its wording.
  EXPECT_EQ(not_found.error().text(), open_image(missing).error().text());

  const std::string garbage = folder_.write("garbage.png", std::vector<uint8_t>{1, 2, 3, 4, 5});
  const auto undecodable = load_watermark_image(garbage, 100.0f);
  ASSERT_FALSE(undecodable.has_value());
  EXPECT_EQ(undecodable.error().text(), open_image(garbage).error().text());

  const std::vector<uint8_t> samples{1, 2, 3, 4};
  const std::string path = folder_.write("ok.png", testing::png_file(1, 1, 8, 6, testing::png_rows(samples, 4)));
  // The picture is valid, so only the box can cause the failure. NaN needs its own case because it
  // compares false with everything, including a test for box <= 0.
  for (const float box : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const auto failed = load_watermark_image(path, box);
    ASSERT_FALSE(failed.has_value()) << box;
    EXPECT_EQ(failed.error().text(), "水印图缩放失败");
  }
}

}  // namespace
}  // namespace engine
