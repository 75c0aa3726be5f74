/*
 * Checks the saving of an image as a JPEG, from the size rule through shrinking, encoding and
 * copied EXIF to the replacement of the target file, and the pasting of a region back into a full
 * image. The save tests share a temporary folder, and two of them count its files to show that
 * nothing extra stays behind. Expected pixels and bytes come from calling the resizer and the
 * encoder directly or from a separate decoder, so the save is compared with its own building
 * blocks.
 */
#include "optimal_group_photo/export_jpeg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/resample.h"
#include "support/exif_fixtures.h"
#include "support/exiftool_tags.h"
#include "support/file_size_limit.h"
#include "support/image_fixtures.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

// A file that can't be read gives an empty vector, which then fails the comparison with non-empty
// expected bytes.
std::vector<uint8_t> written_bytes(const std::string& path) {
  return read_file_bytes(path).value_or(std::vector<uint8_t>{});
}

struct ExportSizeCase {
  uint32_t width, height;
  std::optional<uint32_t> limit;
  PixelSize expected;
};

// The short side is multiplied first and then divided: 4000 · 2000 / 6000 = 1333. A 3000 × 1 image
// would come to 0 and is held at 1. In the last row the product exceeds 32 bits, so it must be
// formed in a wider type to give 6.
TEST(ExportJpegSize, LongSideBroughtToTheLimitByIntegerDivision) {
  for (const auto& c : {ExportSizeCase{6000, 4000, 2000, {2000, 1333}},
                        {4000, 6000, 2000, {1333, 2000}},
                        {1500, 1000, 2000, {1500, 1000}},
                        {2000, 2000, 2000, {2000, 2000}},
                        {2001, 2001, 2000, {2000, 2000}},
                        {3000, 1, 2000, {2000, 1}},
                        {6000, 4000, std::nullopt, {6000, 4000}},
                        {0xFFFFFFFFu, 0xFFFFFFFEu, 7, {7, 6}}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(export_jpeg_size(c.width, c.height, c.limit), c.expected);
  }
}

class SaveExportJpegTest : public ::testing::Test {
 protected:
  // A camera photo whose EXIF names its maker.
  std::string camera_photo() const {
    // Tag 271 is Make, the only tag set here, so size tags found in an export were not copied from
    // this photo.
    engine::testing::TiffDirectories d;
    d.ifd0 = {engine::testing::le_ascii(271, "Cam")};
    const auto photo = engine::testing::encode_jpeg(engine::testing::numbered_rgb8(16, 12), 2, 90);
    return dir_.write("camera.jpg", engine::testing::jpeg_with_exif(photo, engine::testing::little_endian_exif(d)));
  }

  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  engine::testing::TempFolder dir_;
};

// The height is 200 · 100 / 300 = 66, and the EXIF size tags must give the shrunk size, not 300 ×
// 200.
TEST_F(SaveExportJpegTest, ShrinksWritesAndCarriesTheExif) {
  const Rgb8Image image = engine::testing::smooth_rgb8(300, 200);
  const std::string out = path("export.jpg");
  ASSERT_EQ(save_export_jpeg(image, out, 100, 90, camera_photo()), "ok");
  const auto seen = engine::testing::decode_with_other_decoder(out, engine::testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->format, "JPEG");
  EXPECT_EQ(seen->width, 100u);
  EXPECT_EQ(seen->height, 66u);
  EXPECT_EQ(seen->jpeg_sampling, 0);
  // JPEG is lossy, so the decoded pixels are held to a bound around the directly resized image
  // instead of to equality.
  const Rgb8Image shrunk = resize_rgb8(image, 100, 66, ResampleFilter::Lanczos3);
  EXPECT_TRUE(engine::testing::pixels_within(*seen, shrunk.pixels, 3, engine::testing::kSmoothJpegBound));
  const auto tags = engine::testing::read_tags_with_exiftool(out, {"Make", "ExifImageWidth", "ExifImageHeight"});
  ASSERT_TRUE(tags.has_value()) << tags.error();
  EXPECT_EQ(*tags, (std::map<std::string, std::string>{{"Make", "Cam"}, {"ExifImageWidth", "100"},
                                                       {"ExifImageHeight", "66"}}));
}

struct QualityCase {
  uint32_t asked;
  float encoded;
};

// Byte equality with a plain encode shows both the clamped quality (0 becomes 1, 150 becomes 100)
// and that a missing source adds no EXIF.
TEST_F(SaveExportJpegTest, QualityIsClampedAndAMissingExifSourceStillSucceeds) {
  const Rgb8Image image = engine::testing::numbered_rgb8(16, 12);
  for (const auto& c : {QualityCase{0, 1}, {150, 100}, {77, 77}}) {
    SCOPED_TRACE(c.asked);
    const std::string out = path("q.jpg");
    ASSERT_EQ(save_export_jpeg(image, out, std::nullopt, c.asked, path("missing.jpg")), "ok");
    const auto expected = encode_jpeg_turbo(image, 0, c.encoded);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(written_bytes(out), *expected);
  }
}

TEST_F(SaveExportJpegTest, ReplacesAnExistingFileWithoutLeftovers) {
  const std::string out = dir_.write("export.jpg", std::vector<uint8_t>{1, 2, 3});
  ASSERT_EQ(save_export_jpeg(engine::testing::numbered_rgb8(8, 8), out, 2000, 90, path("none.jpg")), "ok");
  EXPECT_TRUE(engine::testing::decode_with_other_decoder(out).has_value());
  // A count of one rules out a temporary file left beside the export.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(SaveExportJpegTest, AWriteThatFailsHalfwayLeavesTheFileThereWhole) {
  const std::vector<uint8_t> before(150, 42);
  const std::string out = dir_.write("export.jpg", before);
  // Written before the limit applies, so that only the save can hit it.
  const std::string source = camera_photo();
  std::expected<std::string, EngineError> saved;
  {
    // The old file's 150 bytes fit under the limit and the new JPEG does not. The limit ends with
    // this scope, before the checks run.
    const engine::testing::FileSizeLimit limit(200);
    saved = save_export_jpeg(engine::testing::numbered_rgb8(16, 12), out, std::nullopt, 100, source);
  }
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().message, "File too large");
  EXPECT_EQ(written_bytes(out), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 2u);  // the camera photo and the untouched export
}

TEST_F(SaveExportJpegTest, AFailedWriteIsTheErrorAndWritesNothing) {
  const std::string out = path("no_such_folder/export.jpg");
  auto saved = save_export_jpeg(engine::testing::numbered_rgb8(8, 8), out, std::nullopt, 90, camera_photo());
  ASSERT_FALSE(saved.has_value());
  EXPECT_FALSE(saved.error().message.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(PasteRoiBack, CopiesTheRegionOrFailsWhenItDoesNotFit) {
  Rgb8Image full = engine::testing::solid_rgb8(6, 4, 0, 0, 0);
  const Rgb8Image region = engine::testing::solid_rgb8(2, 3, 9, 8, 7);
  // The 2 × 3 region at (4, 1) ends exactly at the right and bottom edges, the last position that
  // fits. The pixels just above and to the left must stay black.
  ASSERT_TRUE(paste_roi_back(full, region, 4, 1));
  EXPECT_EQ(full.pixels[(1 * 6 + 4) * 3], 9);
  EXPECT_EQ(full.pixels[(3 * 6 + 5) * 3 + 2], 7);
  EXPECT_EQ(full.pixels[(0 * 6 + 4) * 3], 0);
  EXPECT_EQ(full.pixels[(1 * 6 + 3) * 3], 0);
  // The first two positions overrun by one pixel. The other two wrap in 32-bit arithmetic, as
  // 0xFFFFFFFF + 2 = 1, and would pass a check that simply adds offset and size.
  for (const auto& [x, y] : {std::pair{5u, 0u}, {0u, 2u}, {0xFFFFFFFFu, 0u}, {0u, 0xFFFFFFFEu}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    Rgb8Image untouched = engine::testing::solid_rgb8(6, 4, 0, 0, 0);
    auto pasted = paste_roi_back(untouched, region, x, y);
    ASSERT_FALSE(pasted.has_value());
    EXPECT_TRUE(pasted.error().message.starts_with("OGP 贴回失败: ")) << pasted.error().message;
    EXPECT_EQ(untouched.pixels, engine::testing::solid_rgb8(6, 4, 0, 0, 0).pixels);
  }
}

}  // namespace
}  // namespace engine
