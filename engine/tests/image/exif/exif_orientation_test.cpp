/*
 * Checks two halves that meet in the ExifOrientation value: moving decoded pixels and reading the
 * orientation out of a file. The pixel cases start from tiny images in memory whose samples all
 * differ, so a misplaced pixel shows. The reading cases write small JPEG, PNG, TIFF and WebP files
 * to a temporary folder and read them back by path. A tag that is absent or unusable gives Normal,
 * while a file that cannot be opened or recognised gives an error.
 */
#include "image/exif/exif_orientation.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include "support/image_fixtures.h"

namespace engine {
namespace {

using testing::Bytes;
using testing::TempFolder;

// A 3 × 2 grey image, samples 1 2 3 / 4 5 6.
DecodedImage three_by_two() { return DecodedImage{3, 2, PixelLayout::L8, std::vector<uint8_t>{1, 2, 3, 4, 5, 6}}; }

TEST(ApplyOrientation, EveryCodeOnAKnownImage) {
  struct Case {
    uint32_t code;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> samples;
  };
  // Codes 5 to 8 swap width and height. Code 6 turns the image clockwise, so each new row is an
  // old column read from the bottom up: 4 1, then 5 2, then 6 3. Codes 0 and 9 lie outside the
  // range 1 to 8 and leave the image as it was.
  const Case cases[] = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}},
      {2, 3, 2, {3, 2, 1, 6, 5, 4}},
      {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}},
      {5, 2, 3, {1, 4, 2, 5, 3, 6}},
      {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}},
      {8, 2, 3, {3, 6, 2, 5, 1, 4}},
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {9, 3, 2, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    const DecodedImage out = apply_orientation(three_by_two(), exif_orientation_from_code(c.code));
    EXPECT_EQ(out.width, c.width) << "code " << c.code;
    EXPECT_EQ(out.height, c.height) << "code " << c.code;
    EXPECT_EQ(out.layout, PixelLayout::L8);
    EXPECT_EQ(out.u8(), c.samples) << "code " << c.code;
  }
}

TEST(ApplyOrientation, KeepsMultiChannelPixelsTogetherInEveryLayoutType) {
  // 2 × 1 RGBA16 and RGB32F: pixels move as a whole.
  const DecodedImage wide16{2, 1, PixelLayout::RGBA16, std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}};
  // A clockwise turn puts the left pixel on top, so the sample order stays the same and only the
  // dimensions change.
  const DecodedImage turned16 = apply_orientation(wide16, ExifOrientation::Rotate90Cw);
  EXPECT_EQ(turned16.width, 1u);
  EXPECT_EQ(turned16.height, 2u);
  EXPECT_EQ(turned16.u16(), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const DecodedImage wide32{2, 1, PixelLayout::RGB32F, std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}};
  // The two pixels swap places while the three floats inside each keep their order; reversing
  // single samples would start with 0.6.
  EXPECT_EQ(apply_orientation(wide32, ExifOrientation::MirrorHorizontal).f32(),
            (std::vector<float>{0.4f, 0.5f, 0.6f, 0.1f, 0.2f, 0.3f}));
  const Rgb8Image rgb{2, 1, {1, 2, 3, 4, 5, 6}};
  // The Rgb8Image overload must follow the same rule: turning 270 degrees clockwise brings the
  // right pixel, 4 5 6, to the top.
  const Rgb8Image turned = apply_orientation(rgb, ExifOrientation::Rotate270Cw);
  EXPECT_EQ(turned.width, 1u);
  EXPECT_EQ(turned.height, 2u);
  EXPECT_EQ(turned.pixels, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

TEST(ReadExifOrientation, JpegTagsOfEveryCodeAndNoneAsNormal) {
  TempFolder dir;
  const Bytes jpeg = testing::encode_jpeg(testing::solid_rgb8(8, 8, 10, 20, 30), TJSAMP_444);
  for (uint16_t code = 0; code <= 9; ++code) {
    const std::string path =
        dir.write("o" + std::to_string(code) + ".jpg", testing::with_segments(jpeg, {testing::exif_app1({code, {}})}));
    // Tags 0 and 9 are written to the file like the others but must read back as code 1.
    const uint32_t expected = code >= 1 && code <= 8 ? code : 1;
    EXPECT_EQ(orientation_code(read_exif_orientation(path).value()), expected) << "tag " << code;
  }
  EXPECT_EQ(read_exif_orientation(dir.write("plain.jpg", jpeg)).value(), ExifOrientation::Normal);
  // A damaged EXIF block reads as no tag.
  const Bytes broken = testing::jpeg_segment(0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF});
  // The block has a big-endian TIFF header, but its directory offset is 0xFFFFFFFF, far beyond the
  // 14 bytes present.
  EXPECT_EQ(read_exif_orientation(dir.write("broken.jpg", testing::with_segments(jpeg, {broken}))).value(),
            ExifOrientation::Normal);
}

TEST(ReadExifOrientation, OtherContainersAndFailures) {
  TempFolder dir;
  const Bytes rows = testing::png_rows(Bytes(4 * 3, 9), 4 * 3);
  EXPECT_EQ(read_exif_orientation(dir.write("plain.png", testing::png_file(4, 1, 8, 2, rows))).value(),
            ExifOrientation::Normal);
  const Bytes exif = testing::exif_tiff_block({6, {}});
  // The same pixels now carry an eXIf chunk with code 6, so only the chunk can account for the
  // different answer.
  EXPECT_EQ(read_exif_orientation(dir.write("exif.png", testing::png_file(4, 1, 8, 2, rows, {{"eXIf", exif}}))).value(),
            ExifOrientation::Rotate90Cw);
  const DecodedImage grey{2, 2, PixelLayout::L8, std::vector<uint8_t>{1, 2, 3, 4}};
  EXPECT_EQ(read_exif_orientation(dir.write("o.tif", testing::tiff_file(grey, 8))).value(), ExifOrientation::Rotate270Cw);
  const auto webp = testing::webp_lossless(testing::numbered_rgb8(3, 2), testing::ExifFields{3, {}});
  EXPECT_EQ(read_exif_orientation(dir.write("o.webp", webp)).value(), ExifOrientation::Rotate180);

  const std::string text = dir.write("notes.jpg", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  // The name says JPEG but the content is plain text, so the failure comes when a decoder is
  // created. Only the start of the message is compared, leaving the decoder's own wording open.
  auto error = read_exif_orientation(text);
  ASSERT_FALSE(error);
  EXPECT_TRUE(error.error().message.starts_with("无法创建解码器 " + text + ": ")) << error.error().message;

  const std::string missing = (dir.path() / "gone.png").string();
  auto gone = read_exif_orientation(missing);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "无法打开图片 " + missing + ": No such file or directory");

  // A folder gets past the opening step and fails when its format is determined, hence a different
  // message from the missing file above.
  auto folder = read_exif_orientation(dir.path().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "无法识别图片格式 " + dir.path().string() + ": Is a directory");
}

}  // namespace
}  // namespace engine
