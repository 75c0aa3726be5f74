// Region decodes: the block around a face, the inpaint rectangle, and cutting a box out of a region.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "image/image_crop.h"
#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_face_roi.h"
#include "image/jpeg/jpeg_inpaint_roi.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

// Checks that a region decoded out of a JPEG holds the same pixels as the whole picture decoded
// and then cut. The suite writes its source files once into a scratch folder and keeps one full
// decode as the reference, and the tests only read both. Where a region decode does not apply, the
// face path answers with an empty optional, while the inpaint path decodes the whole file and says
// so in a flag. The tests without the fixture work on images made in memory: two routes to a 1/8
// block, and boxes cut from a region.
class JpegRegionDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come first: path() dereferences dir_, and every write below goes through it.
    dir_ = new testing::ScratchDir();
    const Rgb8Image photo = testing::gradient_image(2400, 1800);
    // 4:4:4 keeps the chroma at full resolution and makes an MCU 8 × 8, the size the log line of
    // the face test reports.
    const auto upright = testing::tj_encode(photo, kSubsamp444, 92);
    testing::write_bytes(path("upright.jpg"), upright);
    // Orientation 6 leaves the stored pixels at 2400 × 1800 but has them displayed as 1800 × 2400.
    testing::write_bytes(path("turned.jpg"), testing::with_exif_orientation(upright, 6));
    testing::write_bytes(path("truncated.jpg"),
                         std::vector<uint8_t>(upright.begin(), upright.begin() + upright.size() / 3));
    const Rgb8Image small = testing::gradient_image(300, 200);
    testing::write_bytes(path("s441.jpg"), testing::encode_441_jpeg(small));
    testing::write_bytes(path("small.png"), testing::encode_png(small));
    testing::write_bytes(path("marked.png"), testing::encode_png(small, true));
    testing::write_bytes(path("lossless.jpg"), testing::lossless_jpeg_header(2400, 1800));
    testing::write_bytes(path("empty.jpg"), {});
    // The same bytes as upright.jpg, so only the file name can make the face path turn it down.
    testing::write_bytes(path("photo.nef"), upright);
    // Decoded from the encoded bytes, not copied from the gradient: JPEG is lossy, and an exact
    // comparison with the gradient itself could fail.
    full_ = new Rgb8Image(testing::tj_decode(upright));
  }
  static void TearDownTestSuite() {
    delete full_;
    delete dir_;
  }
  static std::string path(std::string_view name) { return dir_->path(name); }
  static const Rgb8Image& full() { return *full_; }

  static inline testing::ScratchDir* dir_ = nullptr;
  static inline Rgb8Image* full_ = nullptr;
};

TEST_F(JpegRegionDecodeTest, FaceBlockDecodesExactlyThePixelsOfTheWholePhoto) {
  const testing::LogCapture log;
  const auto roi = crop_face_roi_jpeg(path("upright.jpg"), 2400, 1800, {1150, 850, 100, 100});
  ASSERT_TRUE(roi.has_value()) << roi.error().text();
  ASSERT_TRUE(roi->has_value());
  const JpegRoiDecode& block = **roi;
  // S = 2048 around the centre (1200, 900): from x 176, and from y −124 clipped to the picture.
  EXPECT_EQ(block.origin_x, 176u);
  EXPECT_EQ(block.origin_y, 0u);
  EXPECT_EQ(block.image.width, 2048u);
  EXPECT_EQ(block.image.height, 1800u);
  // An exact match is fair because 4:4:4 needs no chroma upsampling, which could otherwise read
  // neighbours across the block's edge. The square's sides 176 = 22 × 8 and 2224 = 278 × 8 already
  // lie on the MCU grid, so the block is not widened.
  EXPECT_EQ(block.image.pixels, crop_rgb8(full(), 176, 0, 2048, 1800).pixels);
  EXPECT_EQ(log.lines_containing("crop=(176,0 2048x1800) full=2400x1800 MCU=8x8").size(), 1u);
}

// The result has two layers: an error for a file that could not be used, and an empty optional for
// one that is readable but not suited. Each case here must give the second.
TEST_F(JpegRegionDecodeTest, FaceBlockAnswersNothingWhereARegionDecodeDoesNotApply) {
  const testing::LogCapture log;
  struct Case {
    const char* name;
    std::string file;
    // The size the caller believes the picture has. For the turned photo it is the displayed 1800
    // × 2400, which disagrees with the 2400 × 1800 in the header and so ends the attempt.
    uint32_t logical_width, logical_height;
    FaceBoxF face;
  };
  const Case cases[] = {
      {"turned photo", "turned.jpg", 1800, 2400, {1000, 1000, 100, 100}},
      {"unknown subsampling", "s441.jpg", 300, 200, {100, 100, 20, 20}},
      {"lossless", "lossless.jpg", 2400, 1800, {1000, 1000, 100, 100}},
      {"not a JPEG", "small.png", 300, 200, {100, 100, 20, 20}},
      {"PNG holding FF D8", "marked.png", 300, 200, {100, 100, 20, 20}},
      {"empty file", "empty.jpg", 300, 200, {100, 100, 20, 20}},
      {"camera RAW name", "photo.nef", 2400, 1800, {1000, 1000, 100, 100}},
      {"face centre beyond the picture", "upright.jpg", 2400, 1800, {3000, 100, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto roi = crop_face_roi_jpeg(path(c.file), c.logical_width, c.logical_height, c.face);
    ASSERT_TRUE(roi.has_value()) << roi.error().text();
    EXPECT_FALSE(roi->has_value());
  }
  // Counted over all cases together: the turned photo is the one whose sizes differ this way, so
  // the line appears once.
  EXPECT_EQ(log.lines_containing("[ogp] ROI 跳过：JPEG 头 2400x1800 与逻辑尺寸 1800x2400 不一致").size(), 1u);
}

TEST_F(JpegRegionDecodeTest, FaceBlockErrorsForUnreadableFiles) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> texts;  // the error starts with one of them
  };
  // A cut-off scan may be noticed by the lossless crop or only by the decode after it, so either
  // message is accepted for the truncated file.
  const Case cases[] = {
      {"missing", "missing.jpg", {"无法打开文件 "}},
      {"truncated", "truncated.jpg", {"JPEG 无损裁块失败: ", "ROI 解压失败: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto roi = crop_face_roi_jpeg(path(c.file), 2400, 1800, {1150, 850, 100, 100});
    ASSERT_FALSE(roi.has_value());
    const std::string& message = roi.error().message;
    EXPECT_TRUE(std::any_of(c.texts.begin(), c.texts.end(), [&](const auto& t) { return message.starts_with(t); }))
        << message;
  }
}

// Unlike the face block, this path also serves turned photos from a block. On the stored 2400 ×
// 1800 picture the displayed rectangle (123, 45, 77 × 66) is (45, 1600, 66 × 77), since 1800 − 123
// − 77 = 1600.
TEST_F(JpegRegionDecodeTest, InpaintRectangleComesFromTheBlockWhenItCan) {
  struct Case {
    const char* name;
    std::string file;
    bool from_roi;
  };
  const Case cases[] = {
      {"upright JPEG", "upright.jpg", true},      {"turned JPEG", "turned.jpg", true},
      {"unknown subsampling", "s441.jpg", false}, {"PNG", "small.png", false},
      {"PNG holding FF D8", "marked.png", false},
  };
  // Off the 8-pixel grid on purpose of the check: a result still widened to whole MCUs would have
  // another size. The rectangle ends at (200, 111), inside even the 300 × 200 files, so no case is
  // clipped.
  const uint32_t x = 123, y = 45, width = 77, height = 66;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_inpaint_roi_jpeg(path(c.file), x, y, width, height);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(decoded->decoded_from_roi, c.from_roi);
    EXPECT_EQ(decoded->x, x);
    EXPECT_EQ(decoded->y, y);
    // Upright, at displayed resolution: the same pixels as the whole photo decoded and cut.
    const auto whole = open_image(path(c.file));
    ASSERT_TRUE(whole.has_value()) << whole.error().text();
    EXPECT_EQ(decoded->image.width, width);
    EXPECT_EQ(decoded->image.height, height);
    EXPECT_EQ(decoded->image.pixels, to_rgb8(crop_image(*whole, x, y, width, height)).pixels);
  }
}

TEST_F(JpegRegionDecodeTest, InpaintRectangleErrors) {
  // A width of 0 is refused even though the height is valid and the file decodes.
  const auto empty_box = decode_inpaint_roi_jpeg(path("upright.jpg"), 10, 10, 0, 5);
  ASSERT_FALSE(empty_box.has_value());
  EXPECT_EQ(empty_box.error().message, "裁切区域尺寸为 0");
  // Neither the block nor the whole file decodes.
  for (const char* file : {"lossless.jpg", "empty.jpg", "missing.jpg"}) {
    EXPECT_FALSE(decode_inpaint_roi_jpeg(path(file), 10, 10, 20, 20).has_value()) << file;
  }
}

// At 1/8 a block is cut from the whole picture decoded at 1/8 instead of being cropped losslessly first;
// the pixels must be the same for every sampling, also for blocks at the picture's ragged edges.
TEST(DecodeJpegBlock, WholePictureAtOneEighthGivesTheCroppedBlocksPixels) {
  // Neither side is a multiple of 8 or 16 (1001 = 62 × 16 + 9, 763 = 47 × 16 + 11), so the last
  // MCUs are partial. Noise makes a shift by one pixel visible where a smooth picture might hide
  // it.
  const Rgb8Image photo = testing::noise_image(1001, 763, 9);
  struct Sampling {
    const char* name;
    std::vector<uint8_t> jpeg;
  };
  const Sampling samplings[] = {
      {"4:4:4", testing::tj_encode(photo, kSubsamp444)}, {"4:2:2", testing::tj_encode(photo, kSubsamp422)},
      {"4:2:0", testing::tj_encode(photo, kSubsamp420)}, {"grey", testing::tj_encode(photo, kSubsampGray)},
      {"4:4:0", testing::tj_encode(photo, kSubsamp440)}, {"4:1:1", testing::tj_encode(photo, kSubsamp411)},
      {"4:2:0 progressive", testing::tj_encode(photo, kSubsamp420, 90, true)},
  };
  // Starts on the grid of every sampling (32 × 16 covers them all).
  const StoredRect blocks[] = {
      {0, 0, 1001, 763}, {64, 32, 320, 256}, {320, 480, 681, 283}, {992, 0, 9, 763}, {0, 736, 1001, 27}};
  for (const Sampling& sampling : samplings) {
    auto decompressor = TjHandle::decompressor();
    ASSERT_TRUE(decompressor.has_value());
    const auto header = read_jpeg_header(*decompressor, sampling.jpeg);
    ASSERT_TRUE(header.has_value()) << header.error();
    // At 1/8 sizes round up: the block at x 992, 9 wide, becomes 2 pixels from x 124, and the
    // whole width of 1001 becomes 126, so both routes end at the same column.
    for (const StoredRect& block : blocks) {
      SCOPED_TRACE(::testing::Message() << sampling.name << " " << block.x << "," << block.y << " " << block.width
                                        << "x" << block.height);
      const auto shortcut = decode_jpeg_block(sampling.jpeg, *header, block, 8);
      const auto cropped = decode_jpeg_block_by_crop(sampling.jpeg, block, 8);
      ASSERT_TRUE(shortcut.has_value()) << shortcut.error().text;
      ASSERT_TRUE(cropped.has_value()) << cropped.error().text;
      EXPECT_EQ(shortcut->width, cropped->width);
      EXPECT_EQ(shortcut->height, cropped->height);
      EXPECT_EQ(shortcut->pixels, cropped->pixels);
    }
  }
}

// The box and the region share one coordinate system, and the region's origin is subtracted first:
// 102 − 100 = 2 and 203 − 200 = 3. The output keeps the size asked for, with at least one pixel
// per side. A box at 108 in a region ending at 110 has 2 columns left and is resized to 4.
TEST(CutBoxFromRegion, CutsAtTheBoxAndResizesOnlyWhereNeeded) {
  const Rgb8Image region_image = testing::gradient_image(10, 10);
  struct Case {
    const char* name;
    Rgb8Image image;
    uint32_t x, y, width, height;
    RegionRectF region;
    uint32_t out_width, out_height;
    // Left empty where the pixels are resampled; then just the dimensions and the buffer length
    // are checked.
    std::optional<PixelRect> exact;  // the box equals this crop of the region image
  };
  const Case cases[] = {
      {"inside", region_image, 102, 203, 4, 5, {100, 200, 10, 10}, 4, 5, PixelRect{2, 3, 4, 5}},
      {"region image at half size", testing::gradient_image(5, 5), 102, 203, 4, 5, {100, 200, 10, 10}, 4, 5, {}},
      {"clipped at the edge", region_image, 108, 208, 4, 4, {100, 200, 10, 10}, 4, 4, {}},
      {"box before the region", region_image, 90, 200, 3, 3, {100, 200, 10, 10}, 3, 3, PixelRect{0, 0, 3, 3}},
      {"empty box", region_image, 101, 201, 0, 0, {100, 200, 10, 10}, 1, 1, PixelRect{1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb8Image cut = cut_box_from_region(c.image, c.x, c.y, c.width, c.height, c.region);
    EXPECT_EQ(cut.width, c.out_width);
    EXPECT_EQ(cut.height, c.out_height);
    EXPECT_EQ(cut.pixels.size(), size_t{c.out_width} * c.out_height * 3);
    if (c.exact) {
      EXPECT_EQ(cut.pixels, crop_rgb8(c.image, c.exact->x, c.exact->y, c.exact->width, c.exact->height).pixels);
    }
  }
}

}  // namespace
}  // namespace engine
