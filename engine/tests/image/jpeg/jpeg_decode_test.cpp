// Reading JPEG headers and decoding through TurboJPEG: full size, DCT-scaled with orientation, bad input.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/jpeg/jpeg_data_end.h"
#include "image/jpeg/jpeg_scaled_decode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using testing::Rgb;

// Makes a new decompressor for each call, so no state of one case reaches the next. A handle that
// cannot be made comes back as the same kind of error text as a bad header.
std::expected<JpegHeader, std::string> header_of(const std::vector<uint8_t>& jpeg) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(decompressor.error());
  return read_jpeg_header(*decompressor, jpeg);
}

// Copies the prefix that a file cut short would leave. `count` must not exceed the size, since the
// end iterator is computed without a check.
std::vector<uint8_t> first_bytes(const std::vector<uint8_t>& bytes, size_t count) {
  return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(count)};
}

TEST(ReadJpegHeader, ReportsSizeSubsamplingAndLossless) {
  const Rgb8Image image = testing::gradient_image(120, 72);
  struct Case {
    const char* name;
    std::vector<uint8_t> jpeg;
    JpegHeader header;
  };
  // Subsampling is unknown in the last two cases, yet both must still succeed with their size: an
  // unknown code is a valid answer, not an error.
  const Case cases[] = {
      {"4:2:0", testing::tj_encode(image, kSubsamp420), {120, 72, kSubsamp420, false}},
      {"4:4:0", testing::tj_encode(image, kSubsamp440), {120, 72, kSubsamp440, false}},
      {"grey", testing::tj_encode(image, kSubsampGray), {120, 72, kSubsampGray, false}},
      // TurboJPEG fails the header call on 4:4:1 after reading the size.
      {"4:4:1", testing::encode_441_jpeg(image), {120, 72, kSubsampUnknown, false}},
      {"lossless", testing::lossless_jpeg_header(300, 200), {300, 200, kSubsampUnknown, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = header_of(c.jpeg);
    // The assertion guards the dereferences below; on failure it leaves the whole test, not just
    // this case.
    ASSERT_TRUE(header.has_value()) << header.error();
    EXPECT_EQ(header->width, c.header.width);
    EXPECT_EQ(header->height, c.header.height);
    EXPECT_EQ(header->subsampling, c.header.subsampling);
    EXPECT_EQ(header->lossless, c.header.lossless);
  }
}

TEST(ReadJpegHeader, BrokenDataIsAnErrorWithTheLibraryText) {
  const std::vector<uint8_t> jpeg = testing::tj_encode(testing::gradient_image(64, 64), kSubsamp420);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  // The two Chinese texts are the engine's own, for data that begins with a start marker but never
  // reaches a frame header. The others come from the library, so they are searched for inside the
  // message rather than compared whole.
  const Case cases[] = {
      {"empty", {}, "Invalid argument"},
      {"one byte", {0xFF}, "Not a JPEG file"},
      // Data ending before the frame header reads as tables only, which TurboJPEG answers without a size.
      {"cut in the tables", first_bytes(jpeg, 100), "JPEG 数据不完整：没有图像帧头"},
      {"just SOI", {0xFF, 0xD8}, "JPEG 数据不完整：没有图像帧头"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = header_of(c.bytes);
    ASSERT_FALSE(header.has_value());
    EXPECT_NE(header.error().find(c.text), std::string::npos) << header.error();
  }
}

TEST(McuSize, FollowsTheSubsamplingTable) {
  struct Case {
    int32_t code;
    uint32_t width, height;
  };
  // An MCU is 8 pixels times the largest sampling factor on each axis. Code 2 is 4:2:0, with luma
  // sampled 2 × 2, hence 16 × 16; code 5 is 4:1:1, sampled 4 × 1, hence 32 × 8. Grey, code 3, has
  // one component and stays at 8 × 8.
  const Case cases[] = {{0, 8, 8}, {1, 16, 8}, {2, 16, 16}, {3, 8, 8}, {4, 8, 16}, {5, 32, 8}, {6, 8, 32}};
  for (const Case& c : cases) {
    const auto mcu = mcu_size(c.code);
    ASSERT_TRUE(mcu.has_value()) << c.code;
    EXPECT_EQ(mcu->width, c.width) << c.code;
    EXPECT_EQ(mcu->height, c.height) << c.code;
  }
  // Neither the unknown code nor 7, one past the end of the table, has a size; the result is empty
  // instead of a default block.
  EXPECT_FALSE(mcu_size(kSubsampUnknown).has_value());
  EXPECT_FALSE(mcu_size(7).has_value());
}

TEST(FindJpegDataEnd, TellsTheEndMarkerALastScanWithoutItAndAnEarlyStop) {
  const Rgb8Image image = testing::noise_image(64, 48, 7);
  const std::vector<uint8_t> baseline = testing::tj_encode(image, kSubsamp420);
  const std::vector<uint8_t> progressive = testing::tj_encode(image, kSubsamp420, 90, true);
  const std::vector<uint8_t> grey = testing::tj_encode(image, kSubsampGray, 90, true);
  // The end marker is the two bytes FF D9, so dropping two bytes leaves the last scan's data
  // whole.
  const auto without_end = [](const std::vector<uint8_t>& jpeg) { return first_bytes(jpeg, jpeg.size() - 2); };
  constexpr uint8_t kStartOfScan[] = {0xFF, 0xDA};
  // A progressive file has several scans, so the search must run from the back. Inside compressed
  // data an FF byte is followed by 00 or a restart marker, so FF DA there cannot be mistaken for a
  // scan header.
  const auto last_scan = std::find_end(progressive.begin(), progressive.end(), std::begin(kStartOfScan),
                                       std::end(kStartOfScan));
  std::vector<uint8_t> padded = baseline;
  padded.insert(padded.end(), {0x00, 0x00, 0x00});
  // Two stray bytes push the start marker to offset 2. The expected answer is early although a
  // whole scan follows, so the data has to begin with the start marker itself.
  std::vector<uint8_t> unmarked = {'x', 'y'};
  unmarked.insert(unmarked.end(), baseline.begin(), baseline.end() - 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> jpeg;
    JpegDataEnd end;
  };
  // The cut of 12 bytes removes the end marker and 10 bytes of scan data. The cut at `last_scan +
  // 5` keeps the marker, the length and one byte of the header, so the last scan has not yet
  // begun.
  const Case cases[] = {
      {"whole", baseline, JpegDataEnd::end_marker},
      {"zero bytes after the end marker", padded, JpegDataEnd::end_marker},
      {"baseline without the end marker", without_end(baseline), JpegDataEnd::after_last_scan},
      {"progressive without the end marker", without_end(progressive), JpegDataEnd::after_last_scan},
      {"grey progressive without the end marker", without_end(grey), JpegDataEnd::after_last_scan},
      // Whether the last scan's own data is whole only its decode can tell.
      {"cut inside the last scan", first_bytes(baseline, baseline.size() - 12), JpegDataEnd::after_last_scan},
      {"cut before the last progressive scan",
       std::vector<uint8_t>(progressive.begin(), last_scan), JpegDataEnd::early},
      {"cut inside the last scan's header",
       std::vector<uint8_t>(progressive.begin(), last_scan + 5), JpegDataEnd::early},
      {"cut inside the tables", first_bytes(baseline, 40), JpegDataEnd::early},
      {"no start marker", unmarked, JpegDataEnd::early},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_jpeg_data_end(c.jpeg), c.end) << c.name;
  }
}

// Every cut of a progressive file: before the last scan's header is whole the data stops early, after it the
// last scan has begun; only the whole file reaches its end marker.
TEST(FindJpegDataEnd, EveryCutOfAProgressiveFileIsToldByWhereItFalls) {
  // Each cut copies its prefix, so the work grows with the square of the file size; a small photo
  // keeps the loop short.
  const std::vector<uint8_t> jpeg = testing::tj_encode(testing::noise_image(40, 24, 3), kSubsamp444, 90, true);
  constexpr uint8_t kStartOfScan[] = {0xFF, 0xDA};
  const auto last_scan = static_cast<size_t>(
      std::find_end(jpeg.begin(), jpeg.end(), std::begin(kStartOfScan), std::end(kStartOfScan)) - jpeg.begin());
  // Where the last scan's data begins: past the 2 marker bytes and the segment, whose big-endian
  // length counts its own two bytes. A scan of one component has length 8, which puts its data at
  // `last_scan + 10`.
  const size_t scan_data = last_scan + 2 + (size_t{jpeg[last_scan + 2]} << 8 | jpeg[last_scan + 3]);
  // Starts at the empty file and stops one byte short of the whole one. That last cut ends in a
  // lone FF, half an end marker, and still counts as after the last scan.
  for (size_t size = 0; size < jpeg.size(); ++size) {
    const JpegDataEnd expected = size < scan_data ? JpegDataEnd::early : JpegDataEnd::after_last_scan;
    ASSERT_EQ(find_jpeg_data_end(first_bytes(jpeg, size)), expected) << size << " of " << jpeg.size();
  }
  EXPECT_EQ(find_jpeg_data_end(jpeg), JpegDataEnd::end_marker);
}

TEST(DecodeJpegTurboRgb8, DecodesAtFullSize) {
  // Neither 101 nor 67 is a multiple of 8, so the blocks at the right and bottom edges are only
  // partly used and must be cropped.
  const Rgb8Image image = testing::gradient_image(101, 67);
  // The 4:4:1 file is the one whose header reports unknown subsampling; decoding must work without
  // that code.
  for (const auto& jpeg : {testing::tj_encode(image, kSubsamp444, 95), testing::encode_441_jpeg(image)}) {
    const auto decoded = decode_jpeg_turbo_rgb8(jpeg);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(decoded->width, 101u);
    EXPECT_EQ(decoded->height, 67u);
    // JPEG is lossy, so samples may differ from the source by up to 16 of 255.
    EXPECT_LE(testing::max_sample_difference(*decoded, image), 16);
  }
}

TEST(DecodeJpegTurboRgb8, BadBytesGiveTheLibraryTextWithoutCrashing) {
  const std::vector<uint8_t> jpeg = testing::tj_encode(testing::noise_image(256, 256, 3), kSubsamp420);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  // For the truncated scan libjpeg only warns and fills in the missing part. Here the warning must
  // become an error, or half a photo would pass for a whole one. The lossless header reads without
  // error, as tested above, but its decode is refused.
  const Case cases[] = {
      {"empty", {}, "Invalid argument"},
      {"truncated scan", first_bytes(jpeg, jpeg.size() / 2), "Premature end of JPEG file"},
      {"lossless", testing::lossless_jpeg_header(16, 16), "Unsupported JPEG process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_jpeg_turbo_rgb8(c.bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_NE(decoded.error().message.find(c.text), std::string::npos) << decoded.error().message;
  }
}

// An image left by an earlier decode: its bytes all `stale`, so that any byte the next decode leaves unwritten
// shows.
Rgb8Image used_image(uint32_t width, uint32_t height, uint8_t stale) {
  // Widening to `size_t` before multiplying keeps the byte count from wrapping at 32 bits.
  return Rgb8Image{width, height, std::vector<uint8_t>(size_t{width} * height * 3, stale)};
}

TEST(DecodeJpegTurboRgb8Into, AReusedImageOfAnySizeEndsWithTheFreshDecodesPixelsAndNoOtherByte) {
  const std::vector<uint8_t> colour = testing::tj_encode(testing::noise_image(101, 67, 7), kSubsamp420, 92);
  const std::vector<uint8_t> grey = testing::tj_encode(testing::gradient_image(64, 48), kSubsampGray, 90);
  const std::vector<uint8_t> odd = testing::encode_441_jpeg(testing::noise_image(37, 91, 3));
  struct Case {
    const char* name;
    Rgb8Image before;
    const std::vector<uint8_t>* jpeg;
    bool room_enough;  // its storage holds the new photo, so the decode keeps it
  };
  // Not const, because each decode writes into `before`. The colour photo needs 101 × 67 × 3 =
  // 20301 bytes, the grey one 9216 and the 37 × 91 one 10101. An image of 20 × 10 holds 600, so
  // there the storage has to grow.
  Case cases[] = {
      {"the same size", used_image(101, 67, 0xAB), &colour, true},
      {"a larger photo before", used_image(400, 300, 0xCD), &colour, true},
      {"a smaller photo before", used_image(20, 10, 0xEF), &colour, false},
      {"a colour photo before a grey one", used_image(101, 67, 0x5A), &grey, true},
      {"a wider photo before a taller one", used_image(101, 67, 0x11), &odd, true},
      {"an empty image", Rgb8Image{}, &odd, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is a decode of the same bytes into a new image, so the comparison can be exact
    // despite lossy compression.
    const auto fresh = decode_jpeg_turbo_rgb8(*c.jpeg);
    ASSERT_TRUE(fresh.has_value()) << fresh.error().text();
    Rgb8Image& image = c.before;
    // Must be taken before the decode, which may move the pixels to new storage.
    const uint8_t* storage = image.pixels.data();
    const auto decoded = decode_jpeg_turbo_rgb8_into(*c.jpeg, image);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(image.width, fresh->width);
    EXPECT_EQ(image.height, fresh->height);
    // A buffer left at its old length would carry stale bytes past the photo: after the grey
    // decode, 20301 − 9216 = 11085 of them. Grey photos also take three bytes per pixel here.
    EXPECT_EQ(image.pixels.size(), size_t{fresh->width} * fresh->height * 3);
    EXPECT_EQ(image.pixels, fresh->pixels);
    // Only where the old storage suffices is the pointer compared; it must be unchanged, which
    // shows that reuse spared an allocation.
    if (c.room_enough) {
      EXPECT_EQ(image.pixels.data(), storage);
    }
  }
}

TEST(DecodeJpegTurboRgb8Into, ScaledDecodesIntoAReusedImageMatchTheFreshOnesAndAFailureLeavesItEmpty) {
  const std::vector<uint8_t> jpeg = testing::tj_encode(testing::noise_image(256, 200, 11), kSubsamp422, 90);
  // One decompressor serves all the scaled decodes below, fresh and reused, so each call must set
  // its own scale and not depend on what the previous one left.
  const auto decompressor = TjHandle::decompressor();
  ASSERT_TRUE(decompressor.has_value()) << decompressor.error();
  const auto header = read_jpeg_header(*decompressor, jpeg);
  ASSERT_TRUE(header.has_value()) << header.error();
  Rgb8Image image = used_image(256, 200, 0x77);
  // The order makes the one image shrink, grow and shrink again: 256 × 200 goes to 32 × 25, 128 ×
  // 100, 256 × 200 and 64 × 50. Since it is not refilled in between, each decode meets the pixels
  // of the one before.
  for (const uint32_t denominator : {8u, 2u, 1u, 4u}) {
    SCOPED_TRACE(denominator);
    const auto fresh = decode_rgb8_scaled(*decompressor, jpeg, *header, denominator);
    ASSERT_TRUE(fresh.has_value()) << fresh.error().text;
    const auto decoded = decode_rgb8_scaled_into(*decompressor, jpeg, *header, denominator, image);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(image.width, fresh->width);
    EXPECT_EQ(image.height, fresh->height);
    EXPECT_EQ(image.pixels, fresh->pixels);
  }

  // Data cut inside the scan, and data with no frame: no byte of the image survives as if it were the photo.
  const std::vector<uint8_t> cut = first_bytes(jpeg, jpeg.size() / 2);
  // Size and pixels are checked together, since a size left over an empty buffer would send a
  // reader past its end.
  const auto expect_emptied = [](const Rgb8Image& reused) {
    EXPECT_EQ(reused.width, 0u);
    EXPECT_EQ(reused.height, 0u);
    EXPECT_TRUE(reused.pixels.empty());
  };
  Rgb8Image reused = used_image(256, 200, 0x77);
  // The header comes from the whole photo while the data is cut, so the failure arises in the
  // decode itself, after the image may have been sized and partly written.
  EXPECT_FALSE(decode_rgb8_scaled_into(*decompressor, cut, *header, 1, reused).has_value());
  expect_emptied(reused);
  // The two inputs fail at different stages: the first in the scan, with its size known, the
  // second before there is a size. Both must empty the image.
  for (const std::vector<uint8_t>& bad : {cut, std::vector<uint8_t>{0xFF, 0xD8}}) {
    // The previous failure emptied the image, so it is filled again; otherwise the check would
    // pass without the decode doing anything.
    reused = used_image(256, 200, 0x77);
    EXPECT_FALSE(decode_jpeg_turbo_rgb8_into(bad, reused).has_value());
    expect_emptied(reused);
  }
}

TEST(DecodeJpegFileRgb8, ReadsFromTheStartMarker) {
  const testing::ScratchDir dir;
  const Rgb8Image image = testing::gradient_image(40, 30);
  // Four bytes of junk come before the start marker, so the reader has to search for it rather
  // than expect it at offset 0.
  std::vector<uint8_t> prefixed = {'j', 'u', 'n', 'k'};
  const std::vector<uint8_t> jpeg = testing::tj_encode(image, kSubsamp444, 95);
  prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());
  testing::write_bytes(dir.path("prefixed.jpg"), prefixed);
  const auto decoded = decode_jpeg_file_rgb8(dir.path("prefixed.jpg"));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  // Equal to a decode of the bytes without the junk, sample for sample: the prefix must leave no
  // trace in the picture.
  EXPECT_EQ(decoded->pixels, testing::tj_decode(jpeg).pixels);

  // With no start marker in the file, the search ends in an error that names the path.
  testing::write_bytes(dir.path("text.jpg"), {'n', 'o', 'p', 'e'});
  const auto refused = decode_jpeg_file_rgb8(dir.path("text.jpg"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "非 JPEG 魔数 " + dir.path("text.jpg"));
}

// Stored 6000 × 4000: the left half red, the right half blue.
class DecodeJpegScaledTest : public ::testing::Test {
 protected:
  static constexpr Rgb kRed{220, 30, 30};
  static constexpr Rgb kBlue{30, 30, 220};

  // Runs once for the suite, since building and encoding 24 million pixels for each test would be
  // slow. The tests only read these files. Both hold the same compressed picture; only the EXIF
  // orientation differs.
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir();
    const auto jpeg = testing::tj_encode(testing::halves_image(6000, 4000, kRed, kBlue), kSubsamp420);
    testing::write_bytes(dir_->path("upright.jpg"), jpeg);
    testing::write_bytes(dir_->path("turned.jpg"), testing::with_exif_orientation(jpeg, 6));
  }
  static void TearDownTestSuite() {
    delete dir_;
    // Cleared so that no stale pointer remains between runs; a repeated run goes through the
    // set-up again and makes a new folder.
    dir_ = nullptr;
  }
  // Static because GoogleTest builds a new fixture object for each test, while the files have to
  // outlive them all.
  static inline testing::ScratchDir* dir_ = nullptr;
};

TEST_F(DecodeJpegScaledTest, EndsAtTheFittedLogicalSize) {
  struct Case {
    const char* file;
    uint32_t logical_width, logical_height, target;
    uint32_t width, height;
  };
  // The logical size is the one after orientation, hence 4000 × 6000 for the turned file. The
  // decode takes the strongest reduction that still reaches the target: for 1000, 1/8 would leave
  // a long side of only 750, so 1/4 is used. For 400, 750 × 500 is resized to 400 × 266.7, rounded
  // to 267. A target of 9000 does not enlarge the photo.
  const Case cases[] = {
      // 1/4 gives 1500 × 1000, turned to 1000 × 1500, resized to 667 × 1000.
      {"turned.jpg", 4000, 6000, 1000, 667, 1000},   {"upright.jpg", 6000, 4000, 400, 400, 267},  // 1/8: 750 × 500
      {"upright.jpg", 6000, 4000, 750, 750, 500},     // 1/8 exactly, no resize
      {"upright.jpg", 6000, 4000, 1500, 1500, 1000},  // 1/4 exactly
      {"upright.jpg", 6000, 4000, 9000, 6000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.file << " to " << c.target);
    const auto image = decode_jpeg_scaled(dir_->path(c.file), c.logical_width, c.logical_height, c.target);
    ASSERT_TRUE(image.has_value()) << image.error().text();
    EXPECT_EQ(image->layout, PixelLayout::RGB8);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
  }
}

TEST_F(DecodeJpegScaledTest, AppliesTheOrientation) {
  // The result is 667 × 1000, so the colours meet at y = 500. The samples at y = 100 and y = 900
  // lie far from that edge, where resizing and chroma subsampling blend red and blue.
  const auto image = decode_jpeg_scaled(dir_->path("turned.jpg"), 4000, 6000, 1000);
  ASSERT_TRUE(image.has_value()) << image.error().text();
  const Rgb8Image rgb = to_rgb8(*image);
  // Turned a quarter clockwise, the stored left half (red) is on top.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(rgb, 333, 100), kRed, 24));
  // Checking the lower half as well rules out a picture that is red throughout.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(rgb, 333, 900), kBlue, 24));
}

TEST_F(DecodeJpegScaledTest, RefusesWhatItCannotScale) {
  const testing::ScratchDir dir;
  // The content has JPEG markers, so a refusal as RAW can only come from the file's name.
  testing::write_bytes(dir.path("photo.CR3"), {0xFF, 0xD8, 0xFF, 0xD9});
  testing::write_bytes(dir.path("empty.jpg"), {});
  struct Case {
    std::string path;
    uint32_t target;
    std::string text;
  };
  // A zero target is tried on a good photo, so nothing else can cause that error. The empty file
  // opens and is refused for lacking a start marker, unlike the missing one, which fails to open.
  const Case cases[] = {
      {dir.path("photo.CR3"), 100, "RAW 不可用 TurboJPEG"},
      {dir_->path("upright.jpg"), 0, "缩放解码的目标边长为 0"},
      {dir.path("empty.jpg"), 100, "非 JPEG 魔数 " + dir.path("empty.jpg")},
      {dir.path("missing.jpg"), 100, "无法打开文件 " + dir.path("missing.jpg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto image = decode_jpeg_scaled(c.path, 100, 100, c.target);
    ASSERT_FALSE(image.has_value());
    // Only the beginning is compared, because the system's reason may follow the path.
    EXPECT_TRUE(image.error().message.starts_with(c.text)) << image.error().message;
  }
}

}  // namespace
}  // namespace engine
