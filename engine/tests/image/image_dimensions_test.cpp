#include "image/image_dimensions.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/dng_writer.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

using testing::Bytes;
using testing::TempFolder;

TEST(ReadImageDimensions, LargeJpegByOrientation) {
  TempFolder dir;
  const Bytes jpeg = testing::encode_jpeg(testing::solid_rgb8(6000, 4000, 80, 90, 100), TJSAMP_420, 75);
  struct Case {
    std::optional<uint16_t> orientation;
    ImageDimensions expected;
  };
  const Case cases[] = {{std::nullopt, {6000, 4000}}, {1, {6000, 4000}}, {3, {6000, 4000}},
                        {5, {4000, 6000}},            {6, {4000, 6000}}, {8, {4000, 6000}}};
  for (const Case& c : cases) {
    const Bytes file = c.orientation ? testing::with_segments(jpeg, {testing::exif_app1({c.orientation, {}})}) : jpeg;
    const std::string path = dir.write("big.jpg", file);
    EXPECT_EQ(read_image_dimensions(path).value(), c.expected) << c.orientation.value_or(0);
  }
}

// The size is read from the file's head when the first scan starts there, from the whole file otherwise.
TEST(ReadImageDimensions, JpegHeadersBeforeAndPastTheHead) {
  TempFolder dir;
  const Bytes jpeg = testing::encode_jpeg(testing::numbered_rgb8(9, 5), TJSAMP_444);
  const Bytes comment(60000, 'c');
  for (const size_t comments : {0, 3, 5, 9}) {
    const Bytes file = testing::with_segments(jpeg, std::vector<Bytes>(comments, testing::jpeg_segment(0xFE, comment)));
    const std::string path = dir.write("commented.jpg", file);
    EXPECT_EQ(read_image_dimensions(path).value(), (ImageDimensions{9, 5})) << comments << " comment segments";
  }
}

TEST(ReadImageDimensions, GeneralCodecAndHeadersTurboJpegRefuses) {
  TempFolder dir;
  const Bytes png = testing::png_file(7, 3, 8, 2, testing::png_rows(Bytes(7 * 3 * 3, 1), 21),
                                      {{"eXIf", testing::exif_tiff_block({6, {}})}});
  EXPECT_EQ(read_image_dimensions(dir.write("a.png", png)).value(), (ImageDimensions{3, 7}));
  // Luma sampled 1 × 4: TurboJPEG's header read fails, the frame header still tells the size.
  const Bytes jpeg = testing::encode_jpeg(testing::numbered_rgb8(9, 5), TJSAMP_444);
  const Bytes odd = testing::with_luma_sampling(jpeg, 1, 4);
  EXPECT_EQ(read_image_dimensions(dir.write("odd.jpg", odd)).value(), (ImageDimensions{9, 5}));
  const DecodedImage grey{4, 2, PixelLayout::L8, std::vector<uint8_t>(8, 3)};
  EXPECT_EQ(read_image_dimensions(dir.write("o.tif", testing::tiff_file(grey, 7))).value(), (ImageDimensions{2, 4}));
}

TEST(ReadImageDimensions, Failures) {
  TempFolder dir;
  const std::string text = dir.write("a.txt", Bytes{'a', 'b', 'c', 'd'});
  EXPECT_TRUE(read_image_dimensions(text).error().message.starts_with("无法创建解码器 " + text + ": "));
  const std::string missing = (dir.path() / "no.jpg").string();
  EXPECT_EQ(read_image_dimensions(missing).error().message, "无法打开文件 " + missing + ": No such file or directory");
  // Recognised by the probe as a JPEG, but cut before its frame header.
  const std::string cut = dir.write("cut.png", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'});
  EXPECT_TRUE(read_image_dimensions(cut).error().message.starts_with("无法创建解码器 " + cut + ": JPEG: "));
}

TEST(ReadImageDimensions, CameraRawFiles) {
  TempFolder dir;
  const std::string dng = (dir.path() / "shot.DNG").string();
  testing::write_dng(dng, testing::DngSpec{.width = 64, .height = 48});
  EXPECT_EQ(read_image_dimensions(dng).value(), (ImageDimensions{64, 48}));

  // A sparse file over 600 MiB is refused from its size alone.
  const std::string huge = (dir.path() / "huge.nef").string();
  const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{601} * 1048576), 0);
  ::close(fd);
  EXPECT_EQ(read_image_dimensions(huge).error().message, "RAW 文件过大（601 MB），上限 600 MB");

  const std::string not_raw = dir.write("fake.cr2", Bytes{'n', 'o', 'p', 'e'});
  EXPECT_TRUE(read_image_dimensions(not_raw).error().message.starts_with("RAW 打开失败 " + not_raw + ": libraw error: "));
}

}  // namespace
}  // namespace engine
