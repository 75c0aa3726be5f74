/*
 * Checks the writers that turn raw pixels into image files, mostly by reading the result back with
 * a second decoder, so that a mistake shared by our own writer and reader cannot hide. Sizes are
 * checked before anything reaches the disk, and the path's extension picks the encoder. Each test
 * works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "live_portrait/image_file_write.h"
#include "support/image_fixtures.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

std::vector<uint8_t> rgba_ramp(size_t pixels) {
  std::vector<uint8_t> rgba(pixels * 4);
  // The values wrap at 256; the first pixel is 0, 7, 14, 21, four different numbers, so swapped
  // channels would show.
  for (size_t k = 0; k < rgba.size(); ++k) rgba[k] = static_cast<uint8_t>(k * 7);
  return rgba;
}

TEST(WritePngFile, LongBufferWritesTheLeadingBytesIntoNewFolders) {
  testing::TempFolder folder;
  const std::string path = (folder.path() / "a" / "b" / "layer.png").string();
  // 11 pixels are 44 bytes, while 3x2 needs 24. The 20 left over are ignored, not refused.
  std::vector<uint8_t> rgba = rgba_ramp(3 * 2 + 5);
  ASSERT_TRUE(write_png_file(path, 3, 2, rgba));
  const auto seen = testing::decode_with_other_decoder(path);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->format, "PNG");
  EXPECT_EQ(seen->mode, "RGBA");
  EXPECT_EQ(seen->width, 3u);
  EXPECT_EQ(seen->height, 2u);
  EXPECT_EQ(seen->first_pixel, (std::vector<int>{0, 7, 14, 21}));
}

struct ShortBufferCase {
  uint32_t width;
  uint32_t height;
  size_t bytes;
  const char* error;
};

TEST(WritePngFile, ShortOrOverflowingSizesFailAndWriteNoFile) {
  testing::TempFolder folder;
  const std::string path = (folder.path() / "short.png").string();
  // The first row is one byte short of 3 * 2 * 4 = 24. In the second, width * height * 4 is 2^64,
  // which wraps to 0 in 64 bits, so an unchecked product would accept the 16 bytes.
  for (const auto& c : {ShortBufferCase{3, 2, 23, "invalid rgba size 3x2"},
                        ShortBufferCase{0x80000000u, 0x80000000u, 16, "invalid rgba size 2147483648x2147483648"}}) {
    SCOPED_TRACE(c.error);
    auto written = write_png_file(path, c.width, c.height, std::vector<uint8_t>(c.bytes, 1));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, c.error);
    // A refused write must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(WriteImageFile, ExtensionPicksTheEncoder) {
  testing::TempFolder folder;
  const Rgb8Image image = testing::numbered_rgb8(4, 3);
  // The upper-case extension shows that letter case does not matter when the encoder is chosen.
  const std::string jpeg = (folder.path() / "layer.JPG").string();
  ASSERT_TRUE(write_image_file(jpeg, image.pixels, 4, 3, PixelLayout::RGB8));
  const auto seen = testing::decode_with_other_decoder(jpeg);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->format, "JPEG");
  EXPECT_EQ(seen->width, 4u);

  const std::string tiff = (folder.path() / "layer.tif").string();
  auto refused = write_image_file(tiff, image.pixels, 4, 3, PixelLayout::RGB8);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "unsupported image file extension: " + tiff);
  EXPECT_FALSE(std::filesystem::exists(tiff));

  // The buffer holds 4 * 3 * 3 = 36 bytes and 5x3 would need 45. Unlike the long buffer for
  // write_png_file above, the error speaks of a mismatch.
  auto mismatched = write_image_file((folder.path() / "x.png").string(), image.pixels, 5, 3, PixelLayout::RGB8);
  ASSERT_FALSE(mismatched.has_value());
  EXPECT_EQ(mismatched.error().message, "pixel buffer does not match 5x3");
}

TEST(WritePngFile, EncoderFailureNamesThePath) {
  testing::TempFolder folder;
  // write_png_file also goes by the extension, so ".bmp" makes the encoder refuse. The path
  // appears twice because the outer message wraps the inner one, which already names it.
  const std::string path = (folder.path() / "layer.bmp").string();
  auto written = write_png_file(path, 1, 1, rgba_ramp(1));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "write png " + path + ": unsupported image file extension: " + path);
}

}  // namespace
}  // namespace engine
