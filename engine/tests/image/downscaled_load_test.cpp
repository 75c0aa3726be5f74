// Loading photos at a reduced size: the JPEG, general and camera RAW paths, and the 4096 limit.
#include "image/downscaled_load.h"

#include <gtest/gtest.h>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/raw/raw_develop.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using testing::Rgb;

// Checks the pixel size, the orientation and the layout that the reduced loaders return. The
// fixture writes its sample files once for the suite, and the tests only read them, so they can
// share the folder and run in any order. The loader tests take a file from there and compare the
// result with fixed sizes, with marker colours or with a direct call to the RAW development. The
// tests of the 4096 limit need no files: one checks the size arithmetic alone, the other applies
// the limit to images made in memory.
class DownscaledLoadTest : public ::testing::Test {
 protected:
  // The two colours differ by 190 in red and in blue, so a tolerance of 24 per check cannot take
  // one for the other.
  static constexpr Rgb kRed{220, 30, 30};
  static constexpr Rgb kBlue{30, 30, 220};

  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    const auto halves = testing::tj_encode(testing::halves_image(1200, 800, kRed, kBlue), kSubsamp420);
    // Orientation 6 means the stored picture is shown turned a quarter clockwise, so these
    // 1200x800 pixels count as 800x1200 once upright.
    testing::write_bytes(path("turned.jpg"), testing::with_exif_orientation(halves, 6));
    testing::write_bytes(path("upright.jpg"), halves);
    // PNG data under a JPEG name: the extension leads to the JPEG attempt and the content makes it
    // fail, which exercises the fallback.
    testing::write_bytes(path("png_named.jpg"), testing::encode_png(testing::gradient_image(600, 300)));
    testing::write_bytes(path("small.png"), testing::encode_png(testing::gradient_image(300, 200)));
    dir_->file("broken.dng", "not a raw file at all");
    dir_->dng("scene.dng", testing::DngSpec{.width = 64, .height = 48});
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(std::string_view name) { return dir_->path(name); }

  // Set in SetUpTestSuite and deleted in TearDownTestSuite; path() dereferences it, so it may only
  // be called between the two.
  static inline testing::ScratchDir* dir_ = nullptr;
};

TEST_F(DownscaledLoadTest, SizesByPath) {
  // The capture has to exist before the first decode, or the fallback line would be missed.
  const testing::LogCapture log;
  struct Case {
    const char* file;
    // target limits the longer side; width and height are the expected result after turning
    // upright.
    uint32_t target, width, height;
    const char* fallback_log;  // the debug line of a JPEG attempt that fell back, if any
  };
  // The shorter side follows the scale of the longer one. The turned file is 800x1200 upright, so
  // 300 gives 200x300; 1200x800 to 150 gives 150x100; 600x300 to 200 gives 200x100; 300x200 to 100
  // gives 66.67, rounded to 67.
  const Case cases[] = {
      {"turned.jpg", 300, 200, 300, nullptr},
      {"upright.jpg", 150, 150, 100, nullptr},  // 1/8 exactly
      {"upright.jpg", 5000, 1200, 800, nullptr},
      // The payload read fails, the general decode serves, then a Lanczos3 resize.
      {"png_named.jpg", 200, 200, 100, "TurboJPEG 降压解码失败，回退全图解码: "},
      {"small.png", 400, 300, 200, nullptr},  // never enlarged
      {"small.png", 100, 100, 67, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " to " << c.target);
    const auto image = decode_jpeg_downscaled(path(c.file), c.target);
    ASSERT_TRUE(image.has_value()) << image.error().text();
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    // The path is part of the searched text, so the count covers this file alone. Rows with a null
    // text do not look at the log.
    if (c.fallback_log) {
      EXPECT_EQ(log.lines_containing(std::string(c.fallback_log) + path(c.file)).size(), 1u);
    }
  }
}

TEST_F(DownscaledLoadTest, TurnedJpegComesBackUpright) {
  const auto image = decode_jpeg_downscaled(path("turned.jpg"), 300);
  ASSERT_TRUE(image.has_value()) << image.error().text();
  // The decoder's layout is not asserted here, so the image is converted to RGB8 before single
  // pixels are read.
  const Rgb8Image rgb = to_rgb8(*image);
  // The result is 200x300 with the colour border near y 150. Both samples lie on the middle
  // column, 20 rows from either end, well away from the border where JPEG chroma mixes.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(rgb, 100, 20), kRed, 24));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(rgb, 100, 280), kBlue, 24));
}

TEST_F(DownscaledLoadTest, CameraRawFilesGoOnlyThroughTheDevelopment) {
  const auto broken = decode_jpeg_downscaled(path("broken.dng"), 100);
  ASSERT_FALSE(broken.has_value());
  // The development's own error: no other decoder was tried.
  const auto developed = develop_raw_linear_f32(path("broken.dng"), 100, 100);
  ASSERT_FALSE(developed.has_value());
  EXPECT_EQ(broken.error().text(), developed.error().text());

  const auto scene = decode_jpeg_downscaled(path("scene.dng"), 32);
  ASSERT_TRUE(scene.has_value()) << scene.error().text();
  EXPECT_EQ(scene->layout, PixelLayout::RGB8);
  // The scene is 64x48, so a target of 32 halves it. Only the longer side is pinned.
  EXPECT_EQ(std::max(scene->width, scene->height), 32u);
}

TEST_F(DownscaledLoadTest, RawPreviewWithoutTargetIsFullSize) {
  const auto full = raw_preview_rgb8(path("scene.dng"), 0);
  ASSERT_TRUE(full.has_value()) << full.error().text();
  // The expected size comes from the development without limits instead of fixed numbers, so the
  // check holds whatever border the development trims.
  const auto developed = develop_raw_linear_f32(path("scene.dng"), 0, 0);
  ASSERT_TRUE(developed.has_value()) << developed.error().text();
  EXPECT_EQ(full->width, developed->width);
  EXPECT_EQ(full->height, developed->height);
  EXPECT_EQ(full->layout, PixelLayout::RGB8);
}

TEST_F(DownscaledLoadTest, FailuresOfTheFallbackAreReturned) {
  struct Case {
    std::string file;
    uint32_t target;
  };
  // One file does not exist, the other is valid but gets a target of 0. Unlike raw_preview_rgb8,
  // where 0 means full size, this loader treats it as an error.
  const Case cases[] = {{"missing.jpg", 100}, {"upright.jpg", 0}};
  for (const Case& c : cases) {
    EXPECT_FALSE(decode_jpeg_downscaled(path(c.file), c.target).has_value()) << c.file;
  }
}

TEST(LimitLongSide4096, SizeRule) {
  struct Case {
    uint32_t width, height;
    PixelSize limited;
  };
  // 4096x5000 gives 4096 * 4096 / 5000 = 3355.4, so 3355. 100000x10 would shrink to 0.4 rows, and
  // the shorter side is held at 1. A longer side of exactly 4096 is left as it is.
  const Case cases[] = {
      {8000, 6000, {4096, 3072}}, {4096, 5000, {3355, 4096}}, {4000, 3000, {4000, 3000}},
      {4097, 1, {4096, 1}},       {100000, 10, {4096, 1}},    {4096, 4096, {4096, 4096}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(long_side_4096_size(c.width, c.height), c.limited) << c.width << "x" << c.height;
}

TEST(LimitLongSide4096, ShrinksOnlyLargerImages) {
  struct Case {
    uint32_t width, height, limited_width, limited_height;
  };
  // Grey images keep the resizes small; the size rule does not depend on the layout.
  const Case cases[] = {
      {8000, 60, 4096, 31},  // 30.72
      {60, 5000, 49, 4096},  // 49.15
      {4096, 20, 4096, 20},
      {4000, 30, 4000, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // L8 takes one byte per pixel, so width times height bytes make a consistent image.
    DecodedImage image{c.width, c.height, PixelLayout::L8, std::vector<uint8_t>(size_t{c.width} * c.height, 77)};
    // The image is moved in, so later checks use only the result and the table. 30.72 becoming 31
    // and 49.15 becoming 49 shows rounding to the nearest pixel, neither always up nor always
    // down.
    const DecodedImage limited = limit_long_side_4096(std::move(image));
    EXPECT_EQ(limited.width, c.limited_width);
    EXPECT_EQ(limited.height, c.limited_height);
    EXPECT_EQ(limited.layout, PixelLayout::L8);
    // The buffer has to match the new size too, not just the width and height fields.
    EXPECT_TRUE(limited.is_consistent());
  }
}

}  // namespace
}  // namespace engine
