// Box-selection crops written as JPEG: the selection rule, the block path, the fallback, the output file.
#include "image/jpeg/region_crop_jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using bridge::GprCropRegionJpegResult;

// Checks the path from a selection in fractional pixels to a JPEG file on disk. The selection is
// first turned into a whole-pixel rectangle inside the photo; the crop then takes a block of the
// JPEG, widened to its MCU grid, or cuts the exact rectangle from the fully read file. The caller
// gets back the area really written, which can be larger than the one selected. The file-based
// tests share sources written once per suite, and put their outputs in the same scratch folder.
TEST(SelectionToPixels, StartsInsideAndKeepsTheSizeWherePossible) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x, y, width, height;
    PixelRect rect;
  };
  // The size is rounded up by itself, not by way of the far edge: 10.7 + 20.9 ends at 31.6, yet
  // the height is 21, not 22. A start left of the photo moves to 0 and keeps the width of 300,
  // whereas a start inside stays put and the size is cut.
  const Case cases[] = {
      {"inside", 100.5f, 50.2f, 300, 200, {100, 50, 300, 200}},
      {"fractions", 10.2f, 10.7f, 20.1f, 20.9f, {10, 10, 21, 21}},
      {"moved in from the left", -10, 0, 300, 200, {0, 0, 300, 200}},
      {"wider than the photo", -10, 0, 2000, 10, {0, 0, 1000, 10}},
      {"past the far corner", 900, 600, 300, 200, {900, 600, 100, 100}},
      {"beyond the photo", 5000, 5000, 10, 10, {999, 699, 1, 1}},
      {"not a number", kNaN, kNaN, kNaN, kNaN, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect r = selection_to_pixels(c.x, c.y, c.width, c.height, 1000, 700);
    EXPECT_EQ(r, c.rect) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

class RegionCropJpegTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    // 4:2:0 has MCUs of 16 × 16, the grid that the expected crops are widened to.
    testing::write_bytes(path("upright.jpg"), testing::tj_encode(testing::noise_image(1000, 700, 5), kSubsamp420));
    testing::write_bytes(path("strip.jpg"), testing::tj_encode(testing::gradient_image(16400, 16), kSubsamp420));
    testing::write_bytes(
        path("turned.jpg"),
        testing::with_exif_orientation(testing::tj_encode(testing::gradient_image(640, 480), kSubsamp420), 6));
    testing::write_bytes(path("small.png"), testing::encode_png(testing::gradient_image(300, 200)));
    testing::write_bytes(path("marked.png"), testing::encode_png(testing::gradient_image(300, 200), true));
    // A plain file in the place of a folder, so that an output path below it cannot be created.
    testing::write_bytes(path("a_file"), {1, 2, 3});
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(std::string_view name) { return dir_->path(name); }

  static inline testing::ScratchDir* dir_ = nullptr;
};

TEST_F(RegionCropJpegTest, AnswersTheAreaShownAndWritesTheJpeg) {
  struct Case {
    const char* name;
    std::string file;
    float x, y, width, height;
    GprCropRegionJpegResult result;
  };
  // Each result lists the area in displayed pixels, then the size of the JPEG. For the upright
  // file, 100 to 400 widens to 96 to 400 and 50 to 250 to 48 to 256, hence 304 × 208. The PNG has
  // no MCU grid and keeps the selection as it is.
  const Case cases[] = {
      // Widened to the 16-pixel grid.
      {"upright", "upright.jpg", 100.5f, 50.2f, 300, 200, {96, 48, 304, 208, 304, 208}},
      // The block's long side reaches 16383: decoded at 1/2.
      {"long strip", "strip.jpg", 0, 0, 16400, 16, {0, 0, 16400, 16, 8200, 8}},
      // Mapped to the stored block (192, 320, 80, 64) and turned back.
      {"turned", "turned.jpg", 100, 200, 50, 60, {96, 192, 64, 80, 64, 80}},
      {"PNG", "small.png", 10, 20, 50, 40, {10, 20, 50, 40, 50, 40}},
      // The marker search stops at chance bytes FF D8; their "header" does not read, so the whole file serves.
      {"PNG holding FF D8", "marked.png", 10, 20, 50, 40, {10, 20, 50, 40, 50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = path(std::string("out/") + c.name + "/crop.jpg");
    const auto result = crop_image_region_to_jpeg(path(c.file), c.x, c.y, c.width, c.height, output, 95);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, c.result) << result->crop_x << "," << result->crop_y << " " << result->crop_width << "x"
                                 << result->crop_height << " → " << result->jpeg_width << "x" << result->jpeg_height;
    // Read from the file itself, so the reported size is checked against what was written.
    EXPECT_EQ(testing::jpeg_size(testing::file_bytes(output)),
              (testing::JpegSize{c.result.jpeg_width, c.result.jpeg_height}));
  }
}

TEST_F(RegionCropJpegTest, BlockPixelsMatchTheSelection) {
  // The selection of the turned case above, whose crop starts at displayed (96, 192) and measures
  // 64 × 80.
  const auto result = crop_image_region_to_jpeg(path("turned.jpg"), 100, 200, 50, 60, path("pixels.jpg"), 100);
  ASSERT_TRUE(result.has_value()) << result.error().text();
  const Rgb8Image crop = testing::tj_decode(testing::file_bytes(path("pixels.jpg")));
  // Displayed (96 + i, 192 + j) is stored (192 + j, 479 − 96 − i); the gradient's red follows stored x.
  const Rgb8Image stored = testing::gradient_image(640, 480);
  // Three points far apart inside the crop, so a mirrored or transposed block would not match at
  // all of them. (5, 5) is stored (197, 378), and (40, 70) is stored (262, 343).
  for (const auto& [i, j] : {std::pair{5u, 5u}, std::pair{40u, 70u}, std::pair{60u, 10u}}) {
    SCOPED_TRACE(::testing::Message() << i << "," << j);
    // A tolerance is needed: the crop has been through lossy encoding, while the reference is the
    // untouched gradient.
    EXPECT_TRUE(
        testing::near_colour(testing::pixel_at(crop, i, j), testing::pixel_at(stored, 192 + j, 479 - 96 - i), 12));
  }
}

TEST_F(RegionCropJpegTest, QualityByteIsClamped) {
  const auto bytes_at = [&](uint8_t quality) {
    const std::string output = path("q" + std::to_string(quality) + ".jpg");
    // EXPECT, because ASSERT needs a function returning void and this lambda returns the bytes.
    EXPECT_TRUE(crop_image_region_to_jpeg(path("upright.jpg"), 10, 10, 200, 100, output, quality).has_value());
    return testing::file_bytes(output);
  };
  EXPECT_EQ(bytes_at(0), bytes_at(1));
  EXPECT_EQ(bytes_at(255), bytes_at(100));
  // Without this, the two equalities above would also hold if the quality were ignored.
  EXPECT_NE(bytes_at(1), bytes_at(100));
}

// A width of 0.5 is refused, not rounded up to one pixel.
TEST_F(RegionCropJpegTest, Errors) {
  struct Case {
    const char* name;
    std::string file;
    float width, height;
    std::string output;
    std::string text;
  };
  const Case cases[] = {
      {"half a pixel wide", "upright.jpg", 0.5f, 10, path("e1.jpg"), "裁切宽高无效"},
      {"no height", "upright.jpg", 10, 0, path("e2.jpg"), "裁切宽高无效"},
      {"missing source", "missing.jpg", 10, 10, path("e3.jpg"), "无法打开"},
      {"folder below a file", "upright.jpg", 10, 10, path("a_file/sub/e4.jpg"),
       std::make_error_code(std::errc::not_a_directory).message()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = crop_image_region_to_jpeg(path(c.file), 0, 0, c.width, c.height, c.output, 90);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with(c.text)) << result.error().message;
    // A failed crop must leave no output behind. For the path below a plain file, exists() answers
    // false and does not throw.
    EXPECT_FALSE(std::filesystem::exists(c.output));
  }
}

}  // namespace
}  // namespace engine
