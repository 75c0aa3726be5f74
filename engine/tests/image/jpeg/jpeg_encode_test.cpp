// The engine's JPEG encoder: the 65500 limit, the quality rule, the subsampling codes, the density patch.
#include "image/jpeg/jpeg_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::gradient_image;
using testing::tj_encode;

// The header, failing the test when it cannot be read.
JpegHeader checked_header_of(const std::vector<uint8_t>& jpeg) {
  auto decompressor = TjHandle::decompressor();
  // The ASSERT macros return without a value, so a function with a result has to use EXPECT.
  EXPECT_TRUE(decompressor.has_value());
  auto header = read_jpeg_header(*decompressor, jpeg);
  EXPECT_TRUE(header.has_value()) << header.error();
  // On failure a default header goes back, so the caller's own checks still run and report.
  return header.value_or(JpegHeader{});
}

TEST(JpegEncoderSize, ShrinksTheLongSideTo65500Flooring) {
  struct Case {
    uint32_t width, height;
    PixelSize encoded;
  };
  // 65500 is the last size left alone. At 65501 × 2 the short side becomes 1.99997 and floors to
  // 1, where rounding would keep 2.
  const Case cases[] = {
      {70000, 1000, {65500, 935}},  // 1000 × 65500 / 70000 = 935.7
      {70000, 1, {65500, 1}},       // 0.94 floors to 0, raised to 1
      {1000, 70000, {935, 65500}}, {65500, 65500, {65500, 65500}}, {65501, 2, {65500, 1}}, {6000, 4000, {6000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(jpeg_encoder_size(c.width, c.height), c.encoded);
  }
}

TEST(EncodeJpegTurbo, ImagesBeyondTheLimitAreShrunkWithAWarning) {
  // Has to exist before the encode, or the warning would be written before anything captures it.
  const testing::LogCapture log;
  const auto jpeg = encode_jpeg_turbo(gradient_image(70000, 8), kSubsamp420, 80);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
  const JpegHeader header = checked_header_of(*jpeg);
  EXPECT_EQ(header.width, 65500u);
  EXPECT_EQ(header.height, 7u);  // floor(7.49)
  // Exactly one line: the shrink is reported once, with both sizes.
  EXPECT_EQ(log.lines_containing("JPEG 编码前缩小 70000x8 → 65500x7（TurboJPEG 上限 65500）").size(), 1u);
}

TEST(EncodeJpegTurbo, QualityIsClampedAndRoundedHalfAwayFromZero) {
  const Rgb8Image image = testing::noise_image(64, 48, 7);
  struct Case {
    float given;
    int used;
  };
  // 94.5 tells the rounding rules apart: half to even would give 94, half away from zero gives 95.
  // Values below 1, zero included, are raised to 1, and 150 is lowered to 100.
  const Case cases[] = {{0, 1}, {-3, 1}, {150, 100}, {94.5f, 95}, {94.49f, 94}, {1.5f, 2}, {85, 85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto jpeg = encode_jpeg_turbo(image, kSubsamp420, c.given);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    // TurboJPEG is deterministic, so the bytes show the quality it was given.
    EXPECT_EQ(*jpeg, tj_encode(image, kSubsamp420, c.used));
  }
}

TEST(EncodeJpegTurbo, RefusedParametersNameTheParameterStep) {
  const Rgb8Image image = gradient_image(16, 16);
  struct Case {
    float quality;
    int32_t subsampling;
  };
  // NaN has no nearest quality, so it must be refused where out-of-range numbers are clamped.
  // 4:4:1 is refused for encoding although the engine decodes it; −1 and 7 lie just outside the
  // codes 0 to 6.
  const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), kSubsamp420}, {90, kSubsamp441}, {90, -1}, {90, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.quality << " / " << c.subsampling);
    const auto jpeg = encode_jpeg_turbo(image, c.subsampling, c.quality);
    ASSERT_FALSE(jpeg.has_value());
    EXPECT_TRUE(jpeg.error().message.starts_with("JPEG 参数设置失败: ")) << jpeg.error().message;
  }
}

TEST(EncodeJpegTurbo, WritesTheRequestedSubsamplingAndDecodesBackClose) {
  const Rgb8Image image = gradient_image(96, 64);
  // The six codes the encoder accepts; 4:4:1 is left out because it is refused above.
  for (int32_t subsampling : {kSubsamp444, kSubsamp422, kSubsamp420, kSubsampGray, kSubsamp440, kSubsamp411}) {
    SCOPED_TRACE(subsampling);
    const auto jpeg = encode_jpeg_turbo(image, subsampling, 95);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    const JpegHeader header = checked_header_of(*jpeg);
    EXPECT_EQ(header.subsampling, subsampling);
    EXPECT_EQ(header.width, 96u);
    EXPECT_EQ(header.height, 64u);
  }
  // Closeness is measured at 4:4:4 only, since the other modes with colour average it over
  // neighbouring pixels and grey drops it, which would add their own error.
  const auto jpeg = encode_jpeg_turbo(image, kSubsamp444, 95);
  ASSERT_TRUE(jpeg.has_value());
  EXPECT_LE(testing::max_sample_difference(testing::tj_decode(*jpeg), image), 12);
}

TEST(EncodeJpegTurbo, BadImagesFailToCompress) {
  struct Case {
    Rgb8Image image;
  };
  // 10 × 10 pixels need 300 bytes and the second image has 299. TurboJPEG receives a bare pointer
  // and cannot see the shortage, so the length must be checked before compressing, or it would
  // read past the buffer.
  const Case cases[] = {{Rgb8Image{0, 0, {}}}, {Rgb8Image{10, 10, std::vector<uint8_t>(299)}}};
  for (const Case& c : cases) {
    const auto jpeg = encode_jpeg_turbo(c.image, kSubsamp420, 90);
    ASSERT_FALSE(jpeg.has_value());
    EXPECT_TRUE(jpeg.error().message.starts_with("JPEG 压缩失败: ")) << jpeg.error().message;
  }
}

// The APP0 segment of a JPEG that TurboJPEG wrote starts right after SOI.
constexpr size_t kApp0 = 2;

TEST(EncodeJpegWithDpi, WritesTheDensityIntoTheJfifHeader) {
  struct Case {
    uint32_t dpi;
    std::vector<uint8_t> bytes;  // offsets 11…15 of the APP0 segment
  };
  // The first byte is the unit, 1 for dots per inch, followed by the horizontal and vertical
  // densities, two big-endian bytes each: 300 = 0x012C. The field has 16 bits, so larger values
  // keep only their low 16.
  const Case cases[] = {
      {300, {0x01, 0x01, 0x2C, 0x01, 0x2C}},
      {70000, {0x01, 0x11, 0x70, 0x11, 0x70}},  // 70000 mod 65536 = 0x1170
      {1, {0x01, 0x00, 0x01, 0x00, 0x01}},
  };
  const Rgb8Image image = gradient_image(32, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const auto jpeg = encode_jpeg_with_dpi(image, c.dpi, 90);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error().text();
    // Confirms that an APP0 segment is there, since the offsets below mean nothing in another one.
    ASSERT_EQ((*jpeg)[kApp0 + 1], 0xE0);
    EXPECT_EQ(std::vector<uint8_t>(jpeg->begin() + kApp0 + 11, jpeg->begin() + kApp0 + 16), c.bytes);
    EXPECT_EQ(checked_header_of(*jpeg).subsampling, kSubsamp444);
    // Only the density changed.
    auto plain = tj_encode(image, kSubsamp444, 90);
    // The same five bytes are put into a plain encode, so the comparison covers the whole file and
    // would show a stray write elsewhere.
    std::copy(c.bytes.begin(), c.bytes.end(), plain.begin() + kApp0 + 11);
    EXPECT_EQ(*jpeg, plain);
  }
}

// Builds one marker segment. The big-endian length counts its own two bytes but not the marker: a
// payload of 14 gives 00 10. Payloads may hold at most 65533 bytes, or the length would wrap.
std::vector<uint8_t> segment(uint8_t marker, std::vector<uint8_t> payload) {
  std::vector<uint8_t> out = {0xFF, marker, static_cast<uint8_t>((payload.size() + 2) >> 8),
                              static_cast<uint8_t>(payload.size() + 2)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Fourteen bytes with unit 0 and densities 1 × 1, so a patch visibly changes them. The unit at
// index 7 lands at segment offset 11, after the 4 bytes of marker and length.
std::vector<uint8_t> jfif_payload() { return {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}; }

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SetJfifDensity, FindsTheJfifSegmentAmongOthers) {
  const std::vector<uint8_t> soi = {0xFF, 0xD8};
  const std::vector<uint8_t> exif = segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 1, 2, 3});
  // Same marker and length as the real segment; only the identifier differs, so a search by marker
  // alone would patch the wrong one.
  const std::vector<uint8_t> jfxx = segment(0xE0, {'J', 'F', 'X', 'X', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  // Ends at offset 13, right after the horizontal density. Patching offsets 11 to 15 here would
  // overwrite the start of the next segment, so it has to be passed over.
  const std::vector<uint8_t> short_jfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1});  // L = 12
  const std::vector<uint8_t> jfif = segment(0xE0, jfif_payload());
  const std::vector<uint8_t> sos = {0xFF, 0xDA, 0, 2};
  const std::vector<uint8_t> eoi = {0xFF, 0xD9};
  struct Case {
    const char* name;
    std::vector<uint8_t> jpeg;
    std::optional<size_t> app0;  // where the patched segment starts; none: not found
  };
  // Restart markers have no length field, so FF D0 is passed as two bytes, then the two stray
  // ones, which puts the segment at 2 + 4 = 6. A length of 1 cannot cover its own two bytes, so
  // there is no next segment to step to. The search also ends at the scan header, because
  // compressed data follows it.
  const std::vector<Case> cases = {
      {"first", concat({soi, jfif, sos, eoi}), 2},
      {"after EXIF", concat({soi, exif, jfif, sos, eoi}), 2 + exif.size()},
      {"after a JFXX and a short JFIF", concat({soi, jfxx, short_jfif, jfif, sos, eoi}),
       2 + jfxx.size() + short_jfif.size()},
      {"after restart markers and stray bytes", concat({soi, {0xFF, 0xD0, 0x00, 0x17}, jfif, sos, eoi}), 6},
      {"only after the scan", concat({soi, exif, sos, jfif, eoi}), std::nullopt},
      {"none", concat({soi, exif, sos, eoi}), std::nullopt},
      {"a length below 2 stops", concat({soi, {0xFF, 0xE1, 0, 1}, jfif, eoi}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The patch works in place, so a copy is changed and the case keeps the original to compare
    // with.
    std::vector<uint8_t> jpeg = c.jpeg;
    // The two bytes of 0x0102 differ, so writing them in the wrong order would show.
    const auto patched = set_jfif_density(jpeg, 0x0102);
    if (!c.app0) {
      ASSERT_FALSE(patched.has_value());
      EXPECT_EQ(patched.error().message, "JPEG 中未找到 JFIF APP0 段");
      // A failed search must leave the bytes as they were.
      EXPECT_EQ(jpeg, c.jpeg);
      continue;
    }
    ASSERT_TRUE(patched.has_value()) << patched.error().message;
    std::vector<uint8_t> expected = c.jpeg;
    const std::vector<uint8_t> density = {1, 1, 2, 1, 2};
    std::copy(density.begin(), density.end(), expected.begin() + static_cast<ptrdiff_t>(*c.app0 + 11));
    EXPECT_EQ(jpeg, expected);
  }
}

TEST(SetJfifDensity, RefusesBytesThatAreNoJpeg) {
  // The loop takes each value by copy, since the call needs a vector it can change. The second
  // input starts correctly but is too short; the third has a good JFIF segment behind a wrong
  // first byte, so the start marker must be checked before the search.
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xFF, 0xD8, 0xFF},
                                     concat({{0x00, 0xD8}, segment(0xE0, jfif_payload())})}) {
    const auto patched = set_jfif_density(bytes, 300);
    ASSERT_FALSE(patched.has_value());
    EXPECT_EQ(patched.error().message, "无效的 JPEG 数据");
  }
}

}  // namespace
}  // namespace engine
