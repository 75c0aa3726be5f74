#include "image/image_dimensions.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include "image/open_image.h"
#include "image/png_encode.h"
#include "image/resample.h"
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

// PNGs whose bytes hold a JPEG start: the thumbnail a camera's EXIF block carries, or bytes that read as a
// JPEG start and a frame header claiming 30588 × 6780 (as the compressed data of real PNGs often does). Each
// is measured as the PNG it is.
TEST(ReadImageDimensions, APngHoldingJpegBytesIsMeasuredAsAPng) {
  TempFolder dir;
  const Bytes frame{0xFF, 0xD8, 0xFF, 0xC3, 0x00, 0x0B, 0x08, 0x1A, 0x7C, 0x77, 0x7C, 0x03, 0x01, 0x11, 0x00};
  const Bytes rows = testing::png_rows(Bytes(7 * 3 * 3, 90), 21);
  const std::pair<const char*, testing::PngChunk> cases[] = {
      {"a thumbnail in its EXIF block", {"eXIf", testing::exif_with_jpeg_thumbnail()}},
      {"a frame header in a private chunk", {"vxTs", frame}},
  };
  for (const auto& [name, chunk] : cases) {
    const std::string path = dir.write("held.png", testing::png_file(7, 3, 8, 2, rows, {chunk}));
    EXPECT_EQ(read_image_dimensions(path).value(), (ImageDimensions{7, 3})) << name;
  }
}

// Real photos (python3-skimage's) scaled to camera-like sizes of both shapes and saved as PNG. The deflated
// pixels of most such files hold an FF D8 in their first 64 KiB, followed by bytes that read as a frame
// header claiming tens of thousands of pixels; every file is measured at its own size.
TEST(ReadImageDimensions, RealPhotosSavedAsPngAreMeasuredAtTheirOwnSize) {
  TempFolder dir;
  struct Case {
    const char* photo;
    uint32_t width, height;
  };
  const Case cases[] = {{"astronaut.png", 1200, 1800}, {"astronaut.png", 1880, 1410}, {"chelsea.png", 1600, 2400},
                        {"chelsea.png", 2400, 1600},   {"coffee.png", 1500, 1000},   {"coffee.png", 1000, 1500}};
  int holding_jpeg_start = 0;
  for (const Case& c : cases) {
    const std::string source = std::string("/usr/lib/python3/dist-packages/skimage/data/") + c.photo;
    auto photo = open_image(source);
    ASSERT_TRUE(photo) << source << " (python3-skimage): " << photo.error().text();
    const Rgb8Image rgb = to_rgb8(std::move(*photo));
    Rgb8Image sized{c.width, c.height,
                    resample_u8(rgb.pixels, rgb.width, rgb.height, 3, c.width, c.height, ResampleFilter::Triangle)};
    const auto png = encode_png(to_decoded_image(std::move(sized)));
    ASSERT_TRUE(png) << png.error().text();
    const Bytes head(png->begin(), png->begin() + static_cast<ptrdiff_t>(std::min<size_t>(png->size(), 65535)));
    for (size_t i = 1; i < head.size(); ++i) holding_jpeg_start += head[i - 1] == 0xFF && head[i] == 0xD8;
    const std::string path = dir.write("photo.png", *png);
    const ImageDimensions measured = read_image_dimensions(path).value();
    EXPECT_EQ(measured, (ImageDimensions{c.width, c.height}))
        << c.photo << " at " << c.width << " × " << c.height << " measured " << measured.width << " × " << measured.height;
  }
  EXPECT_GT(holding_jpeg_start, 0) << "no file holds a JPEG start any more: the table no longer tests its case";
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
  const std::string refused = read_image_dimensions(not_raw).error().message;
  EXPECT_TRUE(refused.starts_with("RAW 打开失败 " + not_raw + ": ")) << refused;
  EXPECT_NE(refused.find("（libraw error: "), std::string::npos) << refused;
}

}  // namespace
}  // namespace engine
