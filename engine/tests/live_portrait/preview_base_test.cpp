// The preview base: the size rule, the single-entry cache (hit, touch, alternating photos, clearing),
// orientation, the PNG path, and the warm and fused-preview functions.
#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/function_ids.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// The limit depends on the longer side: 6000 gives 3000, and 6001 still does because the half is a
// whole number. The shorter side is not truncated: 4000 · 3000 / 6001 = 1999.67 becomes 2000. A
// photo already below the limit keeps its size.
TEST(PreviewSizeRule, LongSidesUpTo6000GetThreeThousandAboveThatHalf) {
  struct Case {
    uint32_t width, height, max_side, preview_width, preview_height;
  };
  for (const Case c : {Case{6000, 4000, 3000, 3000, 2000}, Case{6001, 4000, 3000, 3000, 2000},
                       Case{8000, 6000, 4000, 4000, 3000}, Case{2000, 1000, 3000, 2000, 1000},
                       Case{4000, 3000, 3000, 3000, 2250}}) {
    EXPECT_EQ(preview_max_side(c.width, c.height), c.max_side) << c.width;
    EXPECT_EQ(preview_size(c.width, c.height), (PixelSize{c.preview_width, c.preview_height})) << c.width;
  }
}

// The cache outlives a single test, so it is emptied before and after each one; an entry left
// behind could turn an expected decode into a hit.
class PreviewBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_preview_base_cache(); }
  void TearDown() override { clear_preview_base_cache(); }
  std::string jpeg(std::string_view name, uint32_t width, uint32_t height) {
    return folder.write(name, encode_jpeg(solid_rgb8(width, height, 200, 100, 50), 0));
  }
  TempFolder folder;
};

TEST_F(PreviewBaseTest, TheSameUnchangedFileIsServedFromTheCache) {
  const std::string path = jpeg("a.jpg", 64, 48);
  const auto first = decode_preview_base(path);
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(first->image->width, 64u);
  EXPECT_EQ(first->max_side, 3000u);
  EXPECT_EQ(first->scale_x, 1.0f);
  const auto second = decode_preview_base(path);
  ASSERT_TRUE(second);
  // This compares the handles, not the pixels: a hit returns the very same image, and its decode
  // time is reported as 0.
  EXPECT_EQ(second->image, first->image);
  EXPECT_EQ(second->decode_ms, 0u);

  // The bytes stay the same and only the modification time moves, which must be enough to make the
  // entry stale.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
  const auto touched = decode_preview_base(path);
  ASSERT_TRUE(touched);
  EXPECT_NE(touched->image, first->image);
  EXPECT_EQ(first->image->width, 64u);  // the earlier holder keeps its image
  clear_preview_base_cache();
  // The touched handle is still held here, so its image stays alive and a new one cannot take over
  // its address.
  EXPECT_NE(decode_preview_base(path)->image, touched->image);
}

// With room for one entry, each photo pushes out the other, so returning to an earlier path
// decodes again. Holding the previous image in last keeps the comparison of handles meaningful.
TEST_F(PreviewBaseTest, AlternatingPhotosDecodeEveryTime) {
  const std::string a = jpeg("a.jpg", 64, 48), b = jpeg("b.JPEG", 32, 32);
  auto last = decode_preview_base(a)->image;
  for (const std::string& path : {b, a, b}) {
    const auto next = decode_preview_base(path)->image;
    EXPECT_NE(next, last);
    last = next;
  }
}

// EXIF orientation 6 means a quarter turn for display, so the stored 64 × 48 becomes 48 × 64.
TEST_F(PreviewBaseTest, TheDisplayedOrientationDecidesTheSize) {
  const Bytes upright = encode_jpeg(solid_rgb8(64, 48, 10, 20, 30), 0);
  const std::string path = folder.write("turned.jpg", with_segments(upright, {exif_app1({6, std::nullopt})}));
  const auto base = decode_preview_base(path);
  ASSERT_TRUE(base) << base.error().text();
  EXPECT_EQ(base->image->width, 48u);
  EXPECT_EQ(base->image->height, 64u);
}

TEST_F(PreviewBaseTest, APngDecodesThroughTheCappedDecoder) {
  Bytes samples(20 * 10 * 3, 77);
  // Bit depth 8 and colour type 2 mean plain RGB, so a row of 20 pixels takes 60 bytes. PNG is
  // lossless, which allows the exact check for 77.
  const std::string path = folder.write("p.PNG", png_file(20, 10, 8, 2, png_rows(samples, 60)));
  const auto base = decode_preview_base(path);
  ASSERT_TRUE(base) << base.error().text();
  EXPECT_EQ(base->image->width, 20u);
  EXPECT_EQ(base->image->pixels[0], 77);
}

// A folder exists but is no regular file, so the error must name its path; a real file answers
// with the text ok.
TEST_F(PreviewBaseTest, WarmingNeedsARegularFileAndAnswersOk) {
  const std::string dir = folder.path().string();
  const auto on_folder = warm_preview_base(dir);
  ASSERT_FALSE(on_folder);
  EXPECT_EQ(on_folder.error().message, "底图不存在: " + dir);
  EXPECT_EQ(warm_preview_base(jpeg("a.jpg", 16, 16)), std::string("ok"));
}

// The size follows from the photo's 4000 × 3000, not from the file's 400 × 300: the small file is
// enlarged to 3000 × 2250.
TEST_F(PreviewBaseTest, AFusedPreviewComesAtThePhotosPreviewSize) {
  const auto packed = load_fused_preview_jpeg_packed(jpeg("fused.jpg", 400, 300), 4000, 3000);
  ASSERT_TRUE(packed) << packed.error().text();
  const auto image = unpack_packed_rgba(*packed);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3000u);
  EXPECT_EQ(image->height, 2250u);
}

// Without a fused preview the retouch brushes sample the photo's own file, which need not be a JPEG.
TEST_F(PreviewBaseTest, APhotoThatIsNoJpegIsLoadedWithItsPixels) {
  Bytes samples(4 * 4 * 3, 0);
  // Three different channel values would reveal swapped channels, and at 4 × 4 no scaling alters
  // them.
  for (size_t i = 0; i < samples.size(); i += 3) {
    samples[i] = 200;
    samples[i + 1] = 40;
    samples[i + 2] = 90;
  }
  const auto packed = load_fused_preview_jpeg_packed(folder.write("x.png", png_file(4, 4, 8, 2, png_rows(samples, 12))), 4, 4);
  ASSERT_TRUE(packed) << packed.error().text();
  const auto image = unpack_packed_rgba(*packed);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4u);
  EXPECT_EQ(image->height, 4u);
  EXPECT_EQ(image->pixels[0], 200);
  EXPECT_EQ(image->pixels[1], 40);
  EXPECT_EQ(image->pixels[2], 90);
  // Twelve equal bytes are no image, so accepting files other than JPEG must not hide a decoding
  // failure.
  EXPECT_FALSE(load_fused_preview_jpeg_packed(folder.write("broken.png", Bytes(12, 7)), 4, 4)) << "still an error";
}

TEST_F(PreviewBaseTest, TheBridgeWarmsClearsAndLoads) {
  using bridge::FunctionId;
  RecordingPort::instance().install();
  const std::string path = jpeg("a.jpg", 64, 48);
  EXPECT_EQ(result_of<std::string>(call(FunctionId::optimal_group_photo_warm_preview_base, path)), "ok");
  const auto warmed = decode_preview_base(path);
  ASSERT_TRUE(warmed);
  // A decode time of 0 marks a hit, so warming through the bridge filled the same cache that the
  // direct call reads.
  EXPECT_EQ(warmed->decode_ms, 0u);
  const Bytes cleared = call(FunctionId::optimal_group_photo_clear_preview_base_cache);
  // The first byte of a reply is 0 on success and something else on failure, when the text carries
  // the message.
  EXPECT_EQ(cleared.at(0), 0) << text_of(cleared);
  EXPECT_NE(decode_preview_base(path)->image, warmed->image);
  const Bytes on_folder = call(FunctionId::optimal_group_photo_warm_preview_base, folder.path().string());
  EXPECT_NE(on_folder.at(0), 0);
  EXPECT_NE(text_of(on_folder).find("底图不存在: " + folder.path().string()), std::string::npos);
  const auto packed = result_of<std::vector<uint8_t>>(
      call(FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed, path, uint32_t{4000}, uint32_t{3000}));
  // An 8-byte header and four bytes a pixel at the preview size of a 4000 × 3000 photo, although
  // the file itself is 64 × 48.
  EXPECT_EQ(packed.size(), 8u + 3000u * 2250u * 4u);
}

}  // namespace
}  // namespace engine::testing
