/*
 * Checks how an ICC profile is gathered from the APP2 segments of a JPEG, how it is applied to
 * decoded pixels, and how the EXIF colour space decides when no complete profile is found. The
 * tests encode a small solid image, insert hand-made segments into its bytes and hand the result
 * to the functions under test. Expected pixels come from a direct LittleCMS conversion of the same
 * solid image, so JPEG loss plays no part in the comparisons.
 */
#include "image/jpeg_icc.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <turbojpeg.h>

#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::Bytes;

// A decoded JPEG image whose pixels are all (200, 30, 40).
Rgb8Image reddish() { return testing::solid_rgb8(4, 3, 200, 30, 40); }

Bytes jpeg_with(const std::vector<Bytes>& segments) {
  // The conversion tests pass reddish() separately from these bytes, so it is the inserted
  // segments that steer their results, not the encoded pixels.
  return testing::with_segments(testing::encode_jpeg(reddish(), TJSAMP_444), segments);
}

// The profile split into `parts` chunk payloads.
std::vector<Bytes> split(const Bytes& profile, size_t parts) {
  std::vector<Bytes> chunks;
  // Rounding the step up leaves a shorter last chunk: 10 bytes in 3 parts give a step of 4 and
  // chunks of 4, 4 and 2. A very short profile yields fewer chunks than asked for (4 bytes in 3
  // parts give 2 and 2), and `parts` must not be 0.
  const size_t step = (profile.size() + parts - 1) / parts;
  for (size_t at = 0; at < profile.size(); at += step) {
    chunks.emplace_back(profile.begin() + static_cast<ptrdiff_t>(at),
                        profile.begin() + static_cast<ptrdiff_t>(std::min(profile.size(), at + step)));
  }
  return chunks;
}

// What LittleCMS makes of the pixels with the given source profile (the reference of a conversion).
Rgb8Image converted_by(const Bytes& profile, Rgb8Image image) {
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  // The last argument counts pixels, not bytes: 4 × 3 gives 12 for a 36-byte buffer. Source and
  // target share one pixel format, so the by-value copy can be converted in place.
  cmsDoTransform(transform, image.pixels.data(), image.pixels.data(), image.width * image.height);
  cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  return image;
}

// Builds an RGB profile with gamma 2.2, a D65 white point and the Adobe RGB primaries, the
// expected source space for EXIF value 65535.
Bytes adobe_rgb_reference_profile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const cmsCIExyY white{0.3127, 0.329, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  // The profile keeps its own copies of the curve, so the single handle shared by the three
  // channels is freed once, here.
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  // Without a buffer the call only reports the size needed; the second call fills a buffer of that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(profile, out.data(), &size);
  cmsCloseProfile(profile);
  return out;
}

TEST(GatherJpegIccProfile, JoinsChunksInSequenceOrderAndRefusesBrokenSets) {
  const Bytes profile = testing::swapped_primaries_profile();
  const auto parts = split(profile, 3);
  // The table below indexes parts[2], and split() may return fewer chunks than requested.
  ASSERT_EQ(parts.size(), 3u);
  struct Case {
    const char* name;
    std::vector<Bytes> segments;
    bool joined;
  };
  // icc_app2 takes the sequence number, the chunk count and the data. In "sequence twice" three
  // segments arrive for a count of 3, yet number 2 is absent, so counting segments alone would
  // wrongly accept the set.
  const Case cases[] = {
      {"in order", {testing::icc_app2(1, 3, parts[0]), testing::icc_app2(2, 3, parts[1]), testing::icc_app2(3, 3, parts[2])}, true},
      {"reversed", {testing::icc_app2(3, 3, parts[2]), testing::icc_app2(2, 3, parts[1]), testing::icc_app2(1, 3, parts[0])}, true},
      {"chunk 2 missing", {testing::icc_app2(1, 3, parts[0]), testing::icc_app2(3, 3, parts[2])}, false},
      {"counts disagree", {testing::icc_app2(1, 3, parts[0]), testing::icc_app2(2, 2, parts[1]), testing::icc_app2(3, 3, parts[2])}, false},
      {"sequence twice", {testing::icc_app2(1, 3, parts[0]), testing::icc_app2(1, 3, parts[1]), testing::icc_app2(3, 3, parts[2])}, false},
      {"sequence 0 ignored", {testing::icc_app2(0, 1, parts[0])}, false},
      {"empty data", {testing::icc_app2(1, 1, Bytes{})}, false},
  };
  for (const Case& c : cases) {
    const auto gathered = gather_jpeg_icc_profile(jpeg_with(c.segments));
    if (c.joined) {
      EXPECT_EQ(gathered, std::optional<Bytes>(profile)) << c.name;
    } else {
      EXPECT_EQ(gathered, std::nullopt) << c.name;
    }
  }
}

TEST(GatherJpegIccProfile, ChunkAfterStartOfScanIsNotSeen) {
  const Bytes profile = testing::srgb_profile();
  const Bytes jpeg = testing::encode_jpeg(reddish(), TJSAMP_444);
  EXPECT_EQ(gather_jpeg_icc_profile(testing::with_segment_after_scan_header(jpeg, testing::icc_app2(1, 1, profile))),
            std::nullopt);
  // The same chunk placed before the scan is found, which shows that its position alone caused the
  // refusal above.
  EXPECT_EQ(gather_jpeg_icc_profile(testing::with_segments(jpeg, {testing::icc_app2(1, 1, profile)})),
            std::optional<Bytes>(profile));
}

TEST(JpegIccToSrgb, ConvertsWithTheJoinedProfile) {
  const Bytes profile = testing::swapped_primaries_profile();
  const auto parts = split(profile, 2);
  // The chunks are stored in reverse, so the expected pixels appear only if they are joined by
  // sequence number and not by file order.
  const Bytes jpeg = jpeg_with({testing::icc_app2(2, 2, parts[1]), testing::icc_app2(1, 2, parts[0])});
  const Rgb8Image out = jpeg_icc_to_srgb(reddish(), jpeg).value();
  EXPECT_EQ(out.pixels, converted_by(profile, reddish()).pixels);
  // Red and blue primaries exchanged: the reddish pixel turns blue-dominant.
  EXPECT_GT(out.pixels[2], out.pixels[0]);
}

TEST(JpegIccToSrgb, FallsBackToTheExifColourSpace) {
  const Bytes profile = testing::srgb_profile();
  const auto parts = split(profile, 3);
  // Chunk 1 of 3 on its own never forms a profile, so the EXIF value has to decide.
  const Bytes incomplete_icc = testing::icc_app2(1, 3, parts[0]);
  // The capture spans the whole table: the one matching line expected at the end belongs to value
  // 2, and the other rows must not add another.
  testing::LogCapture log;
  struct Case {
    const char* name;
    std::vector<Bytes> segments;
    bool adobe;
  };
  const Case cases[] = {
      {"no exif", {}, false},
      {"srgb", {testing::exif_app1({{}, 1})}, false},
      {"uncalibrated", {testing::exif_app1({{}, 65535})}, true},
      {"unknown value 2", {testing::exif_app1({{}, 2})}, false},
      {"incomplete icc then uncalibrated", {incomplete_icc, testing::exif_app1({{}, 65535})}, true},
  };
  for (const Case& c : cases) {
    const Rgb8Image out = jpeg_icc_to_srgb(reddish(), jpeg_with(c.segments)).value();
    const Rgb8Image expected = c.adobe ? converted_by(adobe_rgb_reference_profile(), reddish()) : reddish();
    EXPECT_EQ(out.pixels, expected.pixels) << c.name;
  }
  // If the Adobe RGB conversion left this colour unchanged, the table could not tell a converted
  // result from an untouched one.
  EXPECT_NE(converted_by(adobe_rgb_reference_profile(), reddish()).pixels, reddish().pixels);
  EXPECT_EQ(log.lines_containing("未知 EXIF ColorSpace=2，跳过 ICC 转换").size(), 1u);
}

TEST(JpegIccToSrgb, ErrorTexts) {
  struct Case {
    const char* name;
    Bytes profile;
    const char* message;
  };
  // 300 bytes exceed the 128-byte ICC header, so the block is not refused merely for being too
  // short.
  Bytes garbage(300, 0x5A);
  // Grey and CMYK profiles parse but cannot serve as the source of RGB pixels, so they fail one
  // step later than the garbage does.
  const Case cases[] = {
      {"grey profile", testing::grey_profile(), "创建色彩转换"},
      {"cmyk profile", testing::cmyk_profile(), "创建色彩转换"},
      {"not a profile", garbage, "解析 JPEG ICC profile"},
  };
  for (const Case& c : cases) {
    auto out = jpeg_icc_to_srgb(reddish(), jpeg_with({testing::icc_app2(1, 1, c.profile)}));
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error().message, c.message) << c.name;
  }
  Rgb8Image short_buffer = reddish();
  // One byte less than 4 × 3 × 3 = 36. The profile passed next is valid, so the error comes from
  // the buffer size.
  short_buffer.pixels.resize(short_buffer.pixels.size() - 1);
  auto out = jpeg_icc_to_srgb(short_buffer, jpeg_with({testing::icc_app2(1, 1, testing::srgb_profile())}));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "ICC 转换后 RGB 缓冲区无效");
}

TEST(ExifColorSpace, ReadsOnlyAShortOfThePrimaryImage) {
  EXPECT_EQ(exif_color_space(jpeg_with({testing::exif_app1({{}, 65535})})), std::optional<uint16_t>(65535));
  EXPECT_EQ(exif_color_space(jpeg_with({testing::exif_app1({6, 1})})), std::optional<uint16_t>(1));
  // An EXIF block that holds an orientation but no colour space gives the same answer as no EXIF
  // at all.
  EXPECT_EQ(exif_color_space(jpeg_with({testing::exif_app1({6, {}})})), std::nullopt);
  EXPECT_EQ(exif_color_space(jpeg_with({})), std::nullopt);
  // A lone start marker and empty input must yield no value instead of reading past the end.
  EXPECT_EQ(exif_color_space(Bytes{0xFF, 0xD8}), std::nullopt);
  EXPECT_EQ(exif_color_space(Bytes{}), std::nullopt);
}

}  // namespace
}  // namespace engine
