#include "image/open_image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>

#include "image/exif/exif_orientation.h"
#include "image/jpeg_icc.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/other_decoder.h"
#include "vexilo_test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define VEXILO_HAVE_MALLOC_HOOKS 1
#endif

namespace engine {
namespace {

using testing::Bytes;
using testing::TempFolder;

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(OpenImage, EmptyFolderAndUnknownContent) {
  TempFolder dir;
  const std::string empty = dir.write("empty.jpg", Bytes{});
  EXPECT_EQ(open_image(empty).error().message, "图片文件为空 " + empty);

  EXPECT_EQ(open_image(dir.path().string()).error().message, "Is a directory");

  const std::string missing = (dir.path() / "none.png").string();
  EXPECT_EQ(open_image(missing).error().message, "无法打开文件 " + missing + ": No such file or directory");

  const std::string text = dir.write("text.png", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const std::string message = open_image(text).error().message;
  EXPECT_TRUE(message.starts_with("无法创建解码器 " + text + ": ")) << message;
}

TEST(OpenImage, JpegComesBackUprightForEveryOrientation) {
  TempFolder dir;
  const Rgb8Image stored = testing::numbered_rgb8(5, 3);
  const Bytes jpeg = testing::encode_jpeg(stored, TJSAMP_444);
  const Rgb8Image reference = testing::reference_jpeg_decode(jpeg);
  for (uint16_t code = 1; code <= 8; ++code) {
    const std::string path =
        dir.write("o" + std::to_string(code) + ".jpg", testing::with_segments(jpeg, {testing::exif_app1({code, {}})}));
    const DecodedImage image = open_image(path).value();
    const Rgb8Image expected = apply_orientation(reference, exif_orientation_from_code(code));
    EXPECT_EQ(image.layout, PixelLayout::RGB8);
    EXPECT_EQ(image.width, code >= 5 ? 3u : 5u) << code;
    EXPECT_EQ(image.height, code >= 5 ? 5u : 3u) << code;
    EXPECT_EQ(image.u8(), expected.pixels) << code;
  }
  // Orientation 6 puts the stored bottom-left pixel at the top-left.
  const DecodedImage six = open_image(dir.path() / "o6.jpg").value();
  EXPECT_EQ(std::vector<uint8_t>(six.u8().begin(), six.u8().begin() + 3),
            std::vector<uint8_t>(reference.pixels.begin() + 2 * 5 * 3, reference.pixels.begin() + 2 * 5 * 3 + 3));
}

TEST(OpenImage, JpegColoursGoThroughTheEmbeddedProfile) {
  TempFolder dir;
  const Bytes plain = testing::encode_jpeg(testing::solid_rgb8(6, 4, 220, 20, 20), TJSAMP_444);
  const Bytes jpeg = testing::with_segments(plain, {testing::icc_app2(1, 1, testing::swapped_primaries_profile())});
  const DecodedImage image = open_image(dir.write("icc.jpg", jpeg)).value();
  const Rgb8Image expected = jpeg_icc_to_srgb(testing::reference_jpeg_decode(plain), jpeg).value();
  EXPECT_EQ(image.u8(), expected.pixels);
  EXPECT_GT(image.u8()[2], image.u8()[0]);
}

TEST(OpenImage, PngFastPathGivesRgb8) {
  TempFolder dir;
  // 2 × 1 RGBA: alpha dropped.
  const Bytes rgba_rows = testing::png_rows(Bytes{10, 20, 30, 0, 40, 50, 60, 255}, 8);
  const DecodedImage rgba = open_image(dir.write("rgba.png", testing::png_file(2, 1, 8, 6, rgba_rows))).value();
  EXPECT_EQ(rgba.layout, PixelLayout::RGB8);
  EXPECT_EQ(rgba.u8(), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
  // 16-bit RGB: high bytes kept.
  const Bytes wide_rows = testing::png_rows16(std::vector<uint16_t>{0x1234, 0xABCD, 0xFF00, 0x0001, 0x8080, 0x7F7F}, 6);
  const DecodedImage wide = open_image(dir.write("wide.png", testing::png_file(2, 1, 16, 2, wide_rows))).value();
  EXPECT_EQ(wide.layout, PixelLayout::RGB8);
  EXPECT_EQ(wide.u8(), (std::vector<uint8_t>{0x12, 0xAB, 0xFF, 0x00, 0x80, 0x7F}));
  // Grey expanded, then turned by its eXIf orientation (2: mirrored).
  const Bytes grey_rows = testing::png_rows(Bytes{7, 9}, 2);
  const Bytes exif = testing::exif_tiff_block({2, {}});
  const DecodedImage grey =
      open_image(dir.write("grey.png", testing::png_file(2, 1, 8, 0, grey_rows, {{"eXIf", exif}}))).value();
  EXPECT_EQ(grey.u8(), (std::vector<uint8_t>{9, 9, 9, 7, 7, 7}));
}

// A camera's EXIF block with its JPEG thumbnail, kept in a PNG: the PNG's own pixels come back, not the
// thumbnail's.
TEST(OpenImage, APngCarryingAJpegThumbnailDecodesAsItself) {
  TempFolder dir;
  const Bytes samples{10, 20, 30, 40, 50, 60};
  const Bytes png =
      testing::png_file(2, 1, 8, 2, testing::png_rows(samples, 6), {{"eXIf", testing::exif_with_jpeg_thumbnail()}});
  const DecodedImage image = open_image(dir.write("kept.png", png)).value();
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 1u);
  EXPECT_EQ(image.u8(), samples);
}

TEST(OpenImage, PngTheFastPathRejectsGoesToTheGeneralCodec) {
  TempFolder dir;
  // A broken header checksum stops the fast path; the general codec forgives it and keeps alpha.
  Bytes png = testing::png_file(2, 1, 8, 6, testing::png_rows(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 8));
  png[32] ^= 0xFF;  // last byte of the IHDR checksum
  testing::LogCapture log;
  const std::string path = dir.write("crc.png", png);
  const DecodedImage image = open_image(path).value();
  EXPECT_EQ(image.layout, PixelLayout::RGBA8);
  EXPECT_EQ(image.u8(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(log.lines_containing("libspng").size(), 1u);
  // A 16-bit grey PNG with a bad checksum comes back as L16.
  Bytes grey16 = testing::png_file(2, 1, 16, 0, testing::png_rows16(std::vector<uint16_t>{0x0102, 0xFFFE}, 2));
  grey16[32] ^= 0xFF;
  const DecodedImage wide = open_image(dir.write("grey16.png", grey16)).value();
  EXPECT_EQ(wide.layout, PixelLayout::L16);
  EXPECT_EQ(wide.u16(), (std::vector<uint16_t>{0x0102, 0xFFFE}));
}

#if VEXILO_HAVE_MALLOC_HOOKS
std::atomic<size_t> largest_allocation{0};
void note_allocation(const volatile void*, size_t size) {
  size_t seen = largest_allocation.load();
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
}
void ignore_free(const volatile void*) {}
#endif

constexpr uint8_t kSof0[] = {0xFF, 0xC0};
// Height then width, big-endian, as they follow the frame header's length and precision.
constexpr uint8_t kClaimed65500x65500[] = {0xFF, 0xDC, 0xFF, 0xDC};

TEST(OpenImage, CraftedHugeImagesFailWithoutAllocatingThem) {
  TempFolder dir;
  const std::string huge = dir.write("huge.png", testing::png_claiming(100000, 100000));
  // A tiny image with an EXIF chunk that claims 1.5 GiB (the orientation probe reads EXIF chunks).
  Bytes chunky = testing::png_file(1, 1, 8, 2, testing::png_rows(Bytes{1, 2, 3}, 3));
  const Bytes fake_chunk{0x60, 0x00, 0x00, 0x00, 'e', 'X', 'I', 'f', 'M', 'M', 0, 42};
  chunky.insert(chunky.begin() + 33, fake_chunk.begin(), fake_chunk.end());
  const std::string claims = dir.write("chunk.png", chunky);
#if VEXILO_HAVE_MALLOC_HOOKS
  largest_allocation = 0;
  __sanitizer_install_malloc_and_free_hooks(note_allocation, ignore_free);
#endif
  // A small JPEG whose frame header claims 65500 × 65500 pixels.
  Bytes giant = testing::encode_jpeg(testing::numbered_rgb8(16, 16), TJSAMP_444, 90);
  const auto sof = std::search(giant.begin(), giant.end(), std::begin(kSof0), std::end(kSof0));
  ASSERT_NE(sof, giant.end());
  std::copy(std::begin(kClaimed65500x65500), std::end(kClaimed65500x65500), sof + 5);
  const std::string giant_jpeg = dir.write("giant.jpg", giant);
  auto image = open_image(huge);
  auto other = open_image(claims);
  auto giant_image = open_image(giant_jpeg);
#if VEXILO_HAVE_MALLOC_HOOKS
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_LT(largest_allocation.load(), size_t{64} << 20);
#endif
  ASSERT_FALSE(image);
  EXPECT_TRUE(image.error().message.starts_with("无法解码图片 " + huge + ": PNG: memory limit exceeded"))
      << image.error().message;
  ASSERT_FALSE(other);
  EXPECT_TRUE(other.error().message.starts_with("无法")) << other.error().message;
  EXPECT_FALSE(giant_image);
}

TEST(OpenImage, BadJpegsGiveErrorsOrDecodeWhatIsThere) {
  TempFolder dir;
  const Bytes jpeg = testing::encode_jpeg(testing::numbered_rgb8(16, 16), TJSAMP_420, 90);
  // Cut inside the headers: no decoder can be made.
  const std::string head = dir.write("head.jpg", Bytes(jpeg.begin(), jpeg.begin() + 30));
  const std::string head_message = open_image(head).error().message;
  EXPECT_TRUE(head_message.starts_with("无法创建解码器 " + head + ": JPEG: ")) << head_message;
  // Cut inside the scan: the available rows decode, the rest is filled, and the image says so.
  const std::string scan = dir.write("scan.jpg", Bytes(jpeg.begin(), jpeg.end() - 40));
  const DecodedImage partial = open_image(scan).value();
  EXPECT_EQ(partial.width, 16u);
  EXPECT_EQ(partial.height, 16u);
  EXPECT_TRUE(partial.truncated);
  // Only a start marker.
  const std::string marker = dir.write("marker.jpg", Bytes{0xFF, 0xD8});
  EXPECT_TRUE(open_image(marker).error().message.starts_with("无法创建解码器 " + marker));
}

// A real photo shipped with Debian, whole, cut at 60 % of its bytes, and with stray bytes before its end marker
// (a warning too, but the picture is all there); only the cut one is refused for work on the whole photo.
TEST(OpenImage, AJpegWhoseDataEndsEarlyComesBackTruncated) {
  const Bytes whole = read_bytes("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg");
  ASSERT_GT(whole.size(), 1000u) << "python3-skimage";
  ASSERT_EQ(whole[whole.size() - 2], 0xFF);
  ASSERT_EQ(whole.back(), 0xD9);
  Bytes stray(whole.begin(), whole.end() - 2);
  stray.insert(stray.end(), {0x12, 0x34, 0x56, 0xFF, 0xD9});

  TempFolder dir;
  const DecodedImage full = open_image(dir.write("whole.jpg", whole)).value();
  const struct {
    const char* name;
    Bytes bytes;
    bool truncated;
  } cases[] = {
      {"whole", whole, false},
      {"cut at 60 %", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 6 / 10)), true},
      {"stray bytes before the end marker", stray, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name) + ".jpg", c.bytes);
    const DecodedImage image = open_image(path).value();
    EXPECT_EQ(image.truncated, c.truncated);
    // Work on the whole photo refuses the cut one and takes the others as they open.
    const auto whole_opened = open_whole_image(path);
    EXPECT_EQ(whole_opened.has_value(), !c.truncated);
    if (!whole_opened) {
      EXPECT_EQ(whole_opened.error().message, "照片数据不完整：文件在图像中途结束");
    }
    ASSERT_EQ(image.width, full.width);
    ASSERT_EQ(image.height, full.height);
    const size_t row = size_t{full.width} * 3;
    // The top rows are the photo's in every case; below the cut the decoder fills in one flat grey.
    EXPECT_TRUE(std::equal(image.u8().begin(), image.u8().begin() + static_cast<std::ptrdiff_t>(row * 16),
                           full.u8().begin()));
    const std::vector<uint8_t> last(image.u8().end() - static_cast<std::ptrdiff_t>(row), image.u8().end());
    const auto [lowest, highest] = std::minmax_element(last.begin(), last.end());
    EXPECT_EQ(*highest - *lowest < 3, c.truncated) << int(*lowest) << ".." << int(*highest);
  }
}

// The same photo stored progressively: TurboJPEG re-codes its coefficients without decoding them.
Bytes progressive_copy(const Bytes& jpeg) {
  const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitTransform(), tjDestroy);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjtransform transform{};
  transform.options = TJXOPT_PROGRESSIVE;
  const int rc = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &out, &size, &transform, 0);
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
  if (rc != 0) ADD_FAILURE() << tjGetErrorStr2(handle.get());
  return Bytes(out, out + size);
}

// Where the last scan's header begins: inside entropy-coded data 0xFF is never followed by 0xDA.
size_t last_scan_start(const Bytes& jpeg) {
  constexpr uint8_t kStartOfScan[] = {0xFF, 0xDA};
  const auto found = std::find_end(jpeg.begin(), jpeg.end(), std::begin(kStartOfScan), std::end(kStartOfScan));
  return static_cast<size_t>(found - jpeg.begin());
}

Bytes first_bytes(const Bytes& bytes, size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// Some cameras and editors leave out the end marker after the last scan. Such a photo, baseline or progressive,
// opens whole with the pixels of the whole file, which another decoder sees too; data cut inside a scan, or
// before the progressive photo's last scan, is still refused for work on the whole photo.
TEST(OpenImage, AJpegLackingOnlyItsEndMarkerOpensWhole) {
  // A photo without a colour profile, so that another decoder's pixels are comparable with ours.
  const Bytes baseline = read_bytes("/usr/lib/python3/dist-packages/skimage/data/retina.jpg");
  const struct {
    std::string kind;
    Bytes whole;
  } sources[] = {{"baseline", baseline},
                 {"progressive", progressive_copy(baseline)},
                 // Progressive as another encoder wrote it, with its own scans.
                 {"progressive by another encoder",
                  read_bytes(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/grace_hopper_512x512.jpg")}};
  TempFolder dir;
  for (const auto& source : sources) {
    SCOPED_TRACE(source.kind);
    ASSERT_GT(source.whole.size(), 1000u) << "python3-skimage and the set-up's photos";
    ASSERT_EQ(source.whole[source.whole.size() - 2], 0xFF);
    ASSERT_EQ(source.whole.back(), 0xD9);
    const Bytes without_end = first_bytes(source.whole, source.whole.size() - 2);
    const size_t last_scan = last_scan_start(source.whole);
    const std::string whole_path = dir.write(source.kind + " whole.jpg", source.whole);
    const DecodedImage full = open_image(whole_path).value();
    const auto seen = testing::decode_with_other_decoder(whole_path, testing::OtherDecoderPixels::every_pixel);
    ASSERT_TRUE(seen.has_value());
    const struct {
      const char* name;
      Bytes bytes;
      bool cut;
    } cases[] = {
        {"without its end marker", without_end, false},
        {"cut inside its last scan", first_bytes(without_end, without_end.size() - 64), true},
        {"cut inside its last scan's header", first_bytes(source.whole, last_scan + 6), true},
        {"cut before its last scan", first_bytes(source.whole, last_scan), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir.write(source.kind + " " + c.name + ".jpg", c.bytes);
      EXPECT_EQ(open_image(path).value().truncated, c.cut);
      const auto opened = open_whole_image(path);
      ASSERT_EQ(opened.has_value(), !c.cut) << (opened ? "" : opened.error().message);
      if (!opened) {
        EXPECT_EQ(opened.error().message, "照片数据不完整：文件在图像中途结束");
        continue;
      }
      EXPECT_EQ(opened->u8(), full.u8());
      EXPECT_TRUE(testing::pixels_within(*seen, opened->u8(), 3, testing::kSameJpegBound));
    }
  }
}

TEST(OpenImage, GeneralCodecFormatsAndEmbeddedJpegStream) {
  TempFolder dir;
  const DecodedImage grey16{2, 2, PixelLayout::L16, std::vector<uint16_t>{1, 300, 65535, 4096}};
  const DecodedImage tiff = open_image(dir.write("g.tif", testing::tiff_file(grey16))).value();
  EXPECT_EQ(tiff.layout, PixelLayout::L16);
  EXPECT_EQ(tiff.u16(), grey16.u16());

  const Rgb8Image rgb = testing::numbered_rgb8(3, 2);
  testing::LogCapture log;
  const std::string webp_path = dir.write("o.webp", testing::webp_lossless(rgb, testing::ExifFields{6, {}}));
  const DecodedImage webp = open_image(webp_path).value();
  EXPECT_EQ(webp.layout, PixelLayout::RGB8);
  EXPECT_EQ(webp.u8(), apply_orientation(rgb, ExifOrientation::Rotate90Cw).pixels);
  EXPECT_EQ(log.lines_containing("[EXIF] open_image: " + webp_path + " | orientation=6 | raw=3x2 -> corrected=2x3").size(), 1u);

  // A TIFF whose samples hold a complete JPEG stream comes back as that stream's image.
  const Bytes jpeg = testing::encode_jpeg(testing::solid_rgb8(8, 8, 90, 160, 30), TJSAMP_444);
  const DecodedImage carrier{static_cast<uint32_t>(jpeg.size()), 1, PixelLayout::L8, jpeg};
  const DecodedImage embedded = open_image(dir.write("carrier.tif", testing::tiff_file(carrier, {}, false))).value();
  EXPECT_EQ(embedded.width, 8u);
  EXPECT_EQ(embedded.height, 8u);
  EXPECT_EQ(embedded.u8(), testing::reference_jpeg_decode(jpeg).pixels);
}

}  // namespace
}  // namespace engine

#undef VEXILO_HAVE_MALLOC_HOOKS
