// Cover thumbnails: the centre crop rule, the block path for JPEG files, the whole-file fallback.
#include "image/center_crop_thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using testing::Rgb;

TEST(CentreCropToAspect, LargestCentredRectangleOfTheAspect) {
  struct Case {
    uint32_t width, height, aspect_width, aspect_height;
    DisplayCrop crop;
  };
  // Crops are {x, y, width, height}. For 6000 × 4000 at 16:9 the height is 6000 · 9 / 16 = 3375
  // and y is 625 / 2 = 312.5, cut to 312: sizes round to the nearest, offsets round down.
  const Case cases[] = {
      {6000, 4000, 16, 9, {0, 312, 6000, 3375}},  {3000, 4000, 16, 9, {0, 1156, 3000, 1688}},  // 1687.5 rounds up
      {6000, 4000, 0, 0, {1000, 0, 4000, 4000}},                                               // 0:0 counts as 1:1
      {1920, 1080, 16, 9, {0, 0, 1920, 1080}},                                                 // already the aspect
      {4000, 1000, 16, 9, {1111, 0, 1778, 1000}},                                              // wider than the aspect
      {1, 5000, 16, 9, {0, 2499, 1, 1}},                                                       // 0.5625 rounds to 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.aspect_width << ":" << c.aspect_height);
    const DisplayCrop crop = centre_crop_to_aspect(c.width, c.height, c.aspect_width, c.aspect_height);
    EXPECT_EQ(crop, c.crop) << crop.x << "," << crop.y << " " << crop.width << "x" << crop.height;
  }
}

TEST(ThumbnailFallback, DecodesSoThatTheCropKeepsTheMaxSide) {
  struct Case {
    uint32_t logical_width, logical_height;
    DisplayCrop crop;
    uint32_t max_side, target;
  };
  // The target is the long side of the whole decoded photo: 6000 · 400 / 4000 = 600 for the square
  // crop. The 1 × 1 crop would ask for 2,400,000 and stops at the photo's own 6000.
  const Case cases[] = {
      {6000, 4000, {0, 312, 6000, 3375}, 400, 400},
      {6000, 4000, {1000, 0, 4000, 4000}, 400, 600},
      {300, 200, {0, 16, 300, 169}, 400, 300},  // never above the photo
      {6000, 4000, {2999, 1999, 1, 1}, 400, 6000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thumbnail_fallback_target(c.logical_width, c.logical_height, c.crop, c.max_side), c.target);
  }
  // The 6000 × 4000 photo decoded at 400 × 267: the crop is cut at (0, 20) as 400 × 225.
  EXPECT_EQ(scale_crop_to_decoded({0, 312, 6000, 3375}, 6000, 4000, 400, 267), (DisplayCrop{0, 20, 400, 225}));
  // 5999 · 600 / 6000 = 599.9 is cut to 599, the last column. The scaled 5 × 5 would run past the
  // edge, so the size shrinks to the one pixel left.
  EXPECT_EQ(scale_crop_to_decoded({5999, 3999, 50, 50}, 6000, 4000, 600, 400), (DisplayCrop{599, 399, 1, 1}));
}

// The common files are written once for the suite and shared by the tests, which must not change
// them; dir_ lives from SetUpTestSuite to TearDownTestSuite.
class CentreCropThumbnailTest : public ::testing::Test {
 protected:
  static constexpr Rgb kRed{220, 30, 30};
  static constexpr Rgb kBlue{30, 30, 220};

  static void SetUpTestSuite() {
    // Has to come first: path() goes through dir_, which is null until then.
    dir_ = new testing::ScratchDir();
    const auto medium = testing::tj_encode(testing::noise_image(1200, 800, 11), kSubsamp420, 90);
    testing::write_bytes(path("medium.jpg"), medium);
    testing::write_bytes(path("truncated.jpg"),
                         std::vector<uint8_t>(medium.begin(), medium.begin() + medium.size() / 2));
    const Rgb8Image halves = testing::halves_image(1200, 800, kRed, kBlue);
    const auto halves_jpeg = testing::tj_encode(halves, kSubsamp420, 90);
    // Orientation 6 is shown with a quarter turn clockwise, so the stored 1200 × 800 becomes 800 ×
    // 1200 and the left, red half becomes the top.
    testing::write_bytes(path("turned.jpg"), testing::with_exif_orientation(halves_jpeg, 6));
    // The same JPEG under a name that is not a JPEG's: the whole-file path serves it.
    testing::write_bytes(path("medium.png"), testing::tj_encode(testing::gradient_image(1200, 800), kSubsamp420));
    testing::write_bytes(path("s441.jpg"), testing::encode_441_jpeg(testing::gradient_image(1200, 800)));
    testing::write_bytes(path("empty.jpg"), {});
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(std::string_view name) { return dir_->path(name); }
  // Made by the one test that needs it: costly under the sanitizers.
  static std::string large_jpeg() {
    const std::string large = path("large.jpg");
    testing::write_bytes(large, testing::tj_encode(testing::gradient_image(6000, 4000), kSubsamp420, 90));
    return large;
  }

  static inline testing::ScratchDir* dir_ = nullptr;
};

TEST_F(CentreCropThumbnailTest, LargeJpegTakesTheBlockPathAtOneEighth) {
  const testing::LogCapture log;
  const auto jpeg = generate_center_crop_thumbnail(large_jpeg(), 16, 9, 400, 85);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
  EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{400, 225}));
  // 4:2:0 blocks are 16 pixels high, so the raw crop grows to whole blocks: 312 goes down to 304
  // and the end 3687 up to 3696, which makes 3392 rows. At 1/8 the width is 750, still above the
  // 400 asked for.
  EXPECT_EQ(log.lines_containing("logical_crop=(0,312,6000x3375) raw_crop=(0,304 6000x3392) scale=1/8").size(), 1u);
}

TEST_F(CentreCropThumbnailTest, OutputSizesByPath) {
  const testing::LogCapture log;
  struct Case {
    const char* file;
    uint32_t aspect_width, aspect_height, max_side;
    testing::JpegSize size;
    bool from_block;
  };
  // The scale for medium.jpg is 1/4 because 1/8 would leave only 100 pixels of the 800 for a side
  // of 150.
  const Case cases[] = {
      // Stored 1200 × 800 turned to 800 × 1200: crop (0, 375, 800, 450), fitted to 100 × 56.
      {"turned.jpg", 16, 9, 100, {100, 56}, true},
      // Decoded at 80 × 53, cut (0, 4, 80, 44), fitted to 80 × 45.
      {"medium.png", 16, 9, 80, {80, 45}, false},
      {"s441.jpg", 16, 9, 80, {80, 45}, false},
      // Crop (200, 0, 800, 800), block (192, 0, 816, 800) decoded at 1/4.
      {"medium.jpg", 0, 0, 150, {150, 150}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // One capture serves all the cases, so the lines for a file are counted before and after the
    // call, and only the difference says whether the block path ran.
    const size_t block_lines = log.lines_containing("[gpr] 列表封面 JPEG ROI: " + path(c.file)).size();
    const auto jpeg = generate_center_crop_thumbnail(path(c.file), c.aspect_width, c.aspect_height, c.max_side, 85);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    EXPECT_EQ(testing::jpeg_size(*jpeg), c.size);
    EXPECT_EQ(log.lines_containing("[gpr] 列表封面 JPEG ROI: " + path(c.file)).size() - block_lines,
              c.from_block ? 1u : 0u);
  }
}

TEST_F(CentreCropThumbnailTest, TurnedPhotoIsUprightInTheThumbnail) {
  const auto jpeg = generate_center_crop_thumbnail(path("turned.jpg"), 16, 9, 100, 95);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
  const Rgb8Image thumbnail = testing::tj_decode(*jpeg);
  // Displayed 800 × 1200 with the stored left half (red) on top; the crop spans rows 375…825, red above 600.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(thumbnail, 50, 5), kRed, 30));
  // The colour change at photo row 600 is half way down the crop, at thumbnail row 28 of 56. Row 5
  // stands for about photo row 415 and row 50 for about 775, both well clear of it; the tolerance
  // of 30 leaves room for JPEG loss.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(thumbnail, 50, 50), kBlue, 30));
}

TEST_F(CentreCropThumbnailTest, QualityByteIsClamped) {
  const auto at = [&](uint8_t quality) {
    auto jpeg = generate_center_crop_thumbnail(path("medium.png"), 16, 9, 80, quality);
    EXPECT_TRUE(jpeg.has_value());
    return jpeg.value_or(std::vector<uint8_t>{});
  };
  // Quality 0 gives the same bytes as 1, and 255 the same as 100. The last check keeps these two
  // from passing merely because quality is ignored.
  EXPECT_EQ(at(0), at(1));
  EXPECT_EQ(at(255), at(100));
  EXPECT_NE(at(1), at(100));
}

TEST_F(CentreCropThumbnailTest, BadInputGivesErrors) {
  struct Case {
    const char* name;
    std::string file;
    uint32_t max_side;
    std::vector<std::string> texts;  // the error starts with one of them
  };
  // The side 0 goes with a good file, so that error is due to the side alone. Where several texts
  // are listed any of them will do, since the file may be refused at different steps.
  const Case cases[] = {
      {"max side 0", "medium.jpg", 0, {"缩略图边长为 0"}},
      {"missing", "missing.jpg", 400, {"无法打开"}},
      {"empty", "empty.jpg", 400, {"图片文件为空", "无法", "invalid image dimensions"}},
      {"truncated", "truncated.jpg", 400, {"JPEG 中心裁块失败: ", "列表封面 ROI 解压失败: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto jpeg = generate_center_crop_thumbnail(path(c.file), 16, 9, c.max_side, 85);
    ASSERT_FALSE(jpeg.has_value());
    const std::string& message = jpeg.error().message;
    EXPECT_TRUE(std::any_of(c.texts.begin(), c.texts.end(), [&](const auto& t) { return message.starts_with(t); }))
        << message;
  }
}

}  // namespace
}  // namespace engine
