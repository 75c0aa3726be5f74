// Decoding photos for face avatars: the decode budget charges, the DCT scale, the sizes that come out and
// the fall-backs.
#include "face_cluster/face_avatar_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

// Pins the arithmetic of avatar decoding in tables, then decodes small generated files to show
// that the real sizes follow it. A single avatar books its pixels up to a cap and decodes JPEGs at
// a scale chosen from the stored long side; a batch plans a decode side first and books the
// reduced size. The fixture writes JPEG, PNG and camera raw files and captures the log, because a
// fall-back may return the same picture and only its log line reveals the route taken.
TEST(FaceAvatarCharges, SingleAvatarBooksPixelsUpToItsCap) {
  struct Case {
    bool raw;
    uint32_t width, height;
    uint64_t charge;
  };
  // The cap is 4096 × 4096 = 16,777,216 for ordinary photos and 200,000,000 for camera raw. So
  // 6000 × 4000 is cut to the cap as a JPEG but books all 24,000,000 as raw. An empty size still
  // books 1.
  for (const Case& c :
       {Case{false, 6000, 4000, 16'777'216}, Case{false, 4096, 3000, 12'288'000}, Case{false, 4096, 4096, 16'777'216},
        Case{false, 65535, 65535, 16'777'216}, Case{true, 6000, 4000, 24'000'000},
        Case{true, 20000, 20000, 200'000'000}, Case{false, 0, 0, 1}, Case{true, 0, 5, 1}}) {
    EXPECT_EQ(single_avatar_charge(c.raw, c.width, c.height), c.charge)
        << (c.raw ? "raw " : "") << c.width << "x" << c.height;
  }
}

TEST(FaceAvatarCharges, BatchBooksTheReducedDecodeSize) {
  struct Case {
    uint32_t width, height;
    AvatarBatchDecodePlan plan;
  };
  // The plan lists decode side, width, height and charge. The side is half the long side but at
  // least 2000: 6000 gives 3000, while 3000 gives 2000 and not 1500. The charge follows the
  // reduced size, 2000 × 1333 = 2,666,000. A photo of 1800 is not enlarged, and a height of 1 does
  // not shrink to nothing.
  for (const Case& c :
       {Case{6000, 4000, {3000, 3000, 2000, 6'000'000}}, Case{4000, 6000, {3000, 2000, 3000, 6'000'000}},
        Case{3000, 2000, {2000, 2000, 1333, 2'666'000}}, Case{1800, 1200, {2000, 1800, 1200, 2'160'000}},
        Case{2001, 1, {2000, 2000, 1, 2000}}, Case{0, 0, {2000, 0, 0, 1}}}) {
    EXPECT_EQ(plan_avatar_batch_decode(c.width, c.height), c.plan) << c.width << "x" << c.height;
  }
}

TEST(FaceAvatarCharges, ScaleDenominatorByStoredLongSide) {
  struct Case {
    uint32_t long_side, denominator;
  };
  // Each limit belongs to the finer scale: 4096 is still decoded whole and 4097 is halved. One
  // eighth is the smallest scale, so very long photos can stay above 4096 after it.
  for (const Case& c : {Case{0, 1}, Case{4096, 1}, Case{4097, 2}, Case{8192, 2}, Case{8193, 4}, Case{16384, 4},
                        Case{16385, 8}, Case{65535, 8}}) {
    EXPECT_EQ(avatar_jpeg_denominator(c.long_side), c.denominator) << c.long_side;
  }
}

class FaceAvatarDecodeTest : public ::testing::Test {
 protected:
  // Orientation 1 means upright, so no EXIF block is written for it; other values are added to the
  // finished JPEG and leave the stored pixels as they are.
  std::string jpeg(const std::string& name, uint32_t width, uint32_t height, uint16_t orientation = 1) const {
    auto bytes = testing::tj_encode(testing::gradient_image(width, height), kSubsamp420);
    if (orientation != 1) bytes = testing::with_exif_orientation(bytes, orientation);
    const std::string path = dir_.path(name);
    testing::write_bytes(path, bytes);
    return path;
  }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, bytes);
    return path;
  }

  testing::ScratchDir dir_;
  testing::LogCapture log_;
};

TEST_F(FaceAvatarDecodeTest, SingleJpegDecodesAtTheScaleOfItsStoredLongSide) {
  struct Case {
    uint32_t width, height;
    uint32_t decoded_width, decoded_height;
  };
  // 8200 is divided by 4 to 2050 and 16400 by 8 to the same. 40000 / 8 = 5000 is still too long,
  // so it is reduced once more to 4096, and the height stays at 1.
  for (const Case& c : {Case{4096, 8, 4096, 8}, Case{4100, 16, 2050, 8}, Case{8200, 16, 2050, 4},
                        Case{16400, 16, 2050, 2}, Case{40000, 8, 4096, 1}}) {
    const auto image = decode_jpeg_for_avatar(jpeg("wide.jpg", c.width, c.height));
    ASSERT_TRUE(image) << image.error().text();
    EXPECT_EQ(image->width, c.decoded_width) << c.width;
    EXPECT_EQ(image->height, c.decoded_height) << c.width;
    EXPECT_EQ(image->layout, PixelLayout::RGB8);
  }
}

TEST_F(FaceAvatarDecodeTest, SingleJpegIsTurnedUprightAndLogged) {
  // The stored 4100 × 16 is halved to 2050 × 8 and then given a quarter turn to 8 × 2050. The log
  // line therefore names the scaled size as raw, not the stored one.
  const std::string path = jpeg("turned.jpg", 4100, 16, 6);
  const auto image = decode_jpeg_for_avatar(path);
  ASSERT_TRUE(image) << image.error().text();
  EXPECT_EQ(image->width, 8u);
  EXPECT_EQ(image->height, 2050u);
  EXPECT_EQ(
      log_.lines_containing("[EXIF] turbojpeg_avatar: " + path + " | orientation=6 | raw=2050x8 -> corrected=8x2050")
          .size(),
      1u);
}

TEST_F(FaceAvatarDecodeTest, SingleFallsBackToTheFullDecode) {
  // A JPEG with 4:4:1 sampling must still give a picture of full width from this function itself,
  // without the caller having to try again.
  const std::string sampled_441 = write("sampled.jpg", testing::encode_441_jpeg(testing::gradient_image(40, 32)));
  const auto odd = decode_jpeg_for_avatar(sampled_441);
  ASSERT_TRUE(odd) << odd.error().text();
  EXPECT_EQ(odd->width, 40u);

  const std::string png = write("photo.png", testing::encode_png(testing::gradient_image(40, 30)));
  // The scaled JPEG decode is tried first on any ordinary photo, whatever its name, so a PNG
  // reaches the full decode by way of one logged failure.
  const auto from_png = decode_single_avatar_photo(png);
  ASSERT_TRUE(from_png) << from_png.error().text();
  EXPECT_EQ(from_png->width, 40u);
  EXPECT_EQ(log_.lines_containing("TurboJPEG 缩放解码失败，回退全图解码: " + png + " | 非 JPEG 魔数 " + png).size(),
            1u);

  // No library here decodes lossless JPEG: the attempt fails (its orientation read already refuses the
  // frame), the fall-back is logged and the full decode's error returned.
  const std::string lossless = write("lossless.jpg", testing::lossless_jpeg_header(64, 48));
  EXPECT_FALSE(decode_jpeg_for_avatar(lossless));
  EXPECT_FALSE(decode_single_avatar_photo(lossless));
  // Both calls above have run, yet there is one line: the fall-back is logged by
  // decode_single_avatar_photo, not by the JPEG decode it tries.
  EXPECT_EQ(log_.lines_containing("TurboJPEG 缩放解码失败，回退全图解码: " + lossless + " | ").size(), 1u);
}

TEST_F(FaceAvatarDecodeTest, SingleCameraRawIsDevelopedAtFullSize) {
  const std::string path = dir_.dng("shot.dng", testing::DngSpec{.width = 64, .height = 48});
  const auto size = read_image_dimensions(path);
  ASSERT_TRUE(size) << size.error().text();
  const auto image = decode_single_avatar_photo(path);
  ASSERT_TRUE(image) << image.error().text();
  // Compared with the size the dimension reader reports, since that is the size callers work with.
  EXPECT_EQ(image->width, size->width);
  EXPECT_EQ(image->height, size->height);

  const std::string broken = dir_.file("broken.dng", "not a raw file");
  EXPECT_FALSE(decode_single_avatar_photo(broken));
}

TEST_F(FaceAvatarDecodeTest, BatchDecodesToTheDecodeSide) {
  const std::string scaled = jpeg("long.jpg", 3000, 40);
  const std::string png = write("long.png", testing::encode_png(testing::gradient_image(3000, 40)));
  // PNG content under a .jpg name: the reduced JPEG decode fails on it, yet the result must have
  // the same size as the others.
  const std::string disguised = write("disguised.jpg", testing::encode_png(testing::gradient_image(3000, 40)));
  const std::string small = jpeg("small.jpg", 1800, 12);
  for (const std::string& path : {scaled, png, disguised, small}) {
    const auto size = read_image_dimensions(path);
    ASSERT_TRUE(size) << size.error().text();
    const auto image = decode_batch_avatar_photo(path, size->width, size->height, 2000);
    ASSERT_TRUE(image) << path << ": " << image.error().text();
    const bool reduced = size->width > 2000;
    EXPECT_EQ(image->width, reduced ? 2000u : size->width) << path;
    // 40 × 2000 / 3000 = 26.67, rounded to 27. The 1800-pixel photo is below the decode side and
    // keeps its height of 12.
    EXPECT_EQ(image->height, reduced ? 27u : size->height) << path;
  }
  EXPECT_EQ(log_.lines_containing("批量头像 JPEG 折半解码回退: " + disguised).size(), 1u);
  EXPECT_TRUE(log_.lines_containing("批量头像 JPEG 折半解码回退: " + scaled).empty());
}

TEST_F(FaceAvatarDecodeTest, BatchCameraRawIsDevelopedToTheDecodeSide) {
  const std::string path = dir_.dng("shot.dng", testing::DngSpec{.width = 64, .height = 48});
  const auto image = decode_batch_avatar_photo(path, 64, 48, 32);
  ASSERT_TRUE(image) << image.error().text();
  // Only an upper limit is checked, so the raw decoder may come out smaller than the decode side.
  EXPECT_LE(std::max(image->width, image->height), 32u);
  EXPECT_FALSE(decode_batch_avatar_photo(dir_.file("broken.nef", "not raw"), 64, 48, 32));
}

}  // namespace
}  // namespace engine
