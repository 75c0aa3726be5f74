/*
 * Retouches small generated photos on disk through clone_stamp_apply_to_file and
 * clone_stamp_apply_to_packed, then compares the result with an expectation built in the test.
 * Photos mostly go in as PNG, so the strokes start from exactly known pixels; the expectation is a
 * copied, blurred or resized block, encoded by jpeg_of with the settings the output should have,
 * so whole files can be compared byte for byte. The fixture supplies a folder for inputs and
 * outputs and installs the recording port before a test body runs. The last test makes the same
 * calls by function id through the bridge.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "image/file_bytes.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/resample.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_retouch/clone_stamp_bridge_functions.h"
#include "ogp_retouch/retouch_test_images.h"
#include "support/bridge_call.h"
#include "support/exif_fixtures.h"
#include "support/exiftool_tags.h"
#include "support/file_size_limit.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/other_decoder.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;
using bridge::OgpCloneStampStroke;

// One point, full opacity and full hardness: with a radius of 2 after scaling, the dab replaces
// exactly the 3 × 3 pixels around an integer centre, which is the block with_block_copied builds.
OgpCloneStampStroke bridge_dab(uint32_t kind, float x, float y, float radius, float source_x, float source_y) {
  return {.points = {x, y}, .brush_radius = radius, .source_x = source_x, .source_y = source_y, .opacity = 1,
          .hardness = 1, .kind = kind, .commit_seq = 3};
}

// The photo with the 3 × 3 pixels around (cx, cy) copied from (dx, dy) further on.
Rgb8Image with_block_copied(Rgb8Image image, uint32_t cx, uint32_t cy, uint32_t dx, uint32_t dy) {
  // Reads come from this untouched copy, so a target block that overlaps its source still gets the
  // old pixels, as a clone stroke does.
  const Rgb8Image before = image;
  // The centre must lie at least one pixel inside the photo: the coordinates are unsigned, so a cy
  // of 0 would wrap and the loop would copy nothing. The shifted block has to fit as well, since
  // nothing here checks bounds. With (10, 10) and a shift of (10, 5), pixel (9, 9) takes (19, 14)
  // and (11, 11) takes (21, 16).
  for (uint32_t y = cy - 1; y <= cy + 1; ++y) {
    for (uint32_t x = cx - 1; x <= cx + 1; ++x) {
      for (int c = 0; c < 3; ++c) {
        image.pixels[(size_t{y} * image.width + x) * 3 + c] =
            before.pixels[(size_t{y + dy} * image.width + x + dx) * 3 + c];
      }
    }
  }
  return image;
}

// A failed encode is recorded as a test failure before the empty vector is returned, so an empty
// result cannot let a comparison pass unnoticed.
std::vector<uint8_t> jpeg_of(const Rgb8Image& image, float quality, int32_t subsampling = 2) {
  auto jpeg = encode_jpeg_turbo(image, subsampling, quality);
  EXPECT_TRUE(jpeg.has_value());
  return jpeg.value_or(std::vector<uint8_t>{});
}

class CloneStampBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::testing::RecordingPort::instance().install(); }

  // PNG is lossless, so the code under test sees exactly these pixels. The image is copied for the
  // conversion, which leaves the caller's photo intact for building the expectation.
  std::string png(const std::string& name, const Rgb8Image& image) const {
    auto bytes = encode_png(to_decoded_image(Rgb8Image(image)));
    EXPECT_TRUE(bytes.has_value());
    return dir_.write(name, bytes.value_or(std::vector<uint8_t>{}));
  }
  // Only builds the name and creates nothing, which is how the tests name inputs that do not
  // exist.
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  // A file that cannot be read comes back as an empty vector, which then differs from the encoded
  // JPEG it is compared with.
  std::vector<uint8_t> bytes_at(const std::string& p) const {
    return read_file_bytes(p).value_or(std::vector<uint8_t>{});
  }

  engine::testing::TempFolder dir_;
};

TEST_F(CloneStampBridgeTest, AnEmptyStrokeListFailsBeforeAnyFileIsOpened) {
  // Neither input exists, so an error about the missing strokes instead of one about opening a
  // file shows that the list is checked first.
  const auto to_file = clone_stamp_apply_to_file(path("none.jpg"), path("none.jpg"), {}, path("out.jpg"), 90, 0, 0);
  ASSERT_FALSE(to_file.has_value());
  EXPECT_EQ(to_file.error().text(), "未提供修图笔触");
  const auto packed = clone_stamp_apply_to_packed(path("none.jpg"), path("none.jpg"), {});
  ASSERT_FALSE(packed.has_value());
  EXPECT_EQ(packed.error().text(), "未提供修图笔触");
  EXPECT_FALSE(std::filesystem::exists(path("out.jpg")));
}

// The size in which the stroke's coordinates and radius are expressed, together with that stroke.
// A zero in either dimension leaves the stroke unscaled.
struct ReferenceCase {
  float reference_width, reference_height;
  OgpCloneStampStroke stroke;
};

TEST_F(CloneStampBridgeTest, StrokesAreScaledFromTheReferenceSizeToThePhoto) {
  const Rgb8Image photo = engine::testing::retouch_ramp(40, 30);
  const Rgb8Image expected = with_block_copied(photo, 10, 10, 10, 5);
  const std::string input = png("photo.png", photo);
  // The first case scales by 40 / 10 = 30 / 7.5 = 4: the point (2.5, 2.5) becomes (10, 10), the
  // radius 0.5 becomes 2 and the source (5, 3.75) becomes (20, 15). The other two give those
  // numbers directly, so the three must produce the same file.
  for (const auto& c : {ReferenceCase{10, 7.5f, bridge_dab(0, 2.5f, 2.5f, 0.5f, 5, 3.75f)},
                        ReferenceCase{0, 0, bridge_dab(0, 10, 10, 2, 20, 15)},
                        ReferenceCase{40, 0, bridge_dab(0, 10, 10, 2, 20, 15)}}) {
    SCOPED_TRACE(::testing::Message() << c.reference_width << "x" << c.reference_height);
    const std::string out = path("out.jpg");
    // The second path names no file; a clone stroke takes its pixels from the photo itself, so the
    // call still succeeds.
    const auto written =
        clone_stamp_apply_to_file(input, path("missing.jpg"), {c.stroke}, out, 90, c.reference_width, c.reference_height);
    ASSERT_TRUE(written.has_value()) << written.error().text();
    EXPECT_EQ(*written, out);
    EXPECT_EQ(bytes_at(out), jpeg_of(expected, 90));
  }
}

TEST_F(CloneStampBridgeTest, TheBlurSigmaFollowsTheReferenceScale) {
  const Rgb8Image photo = engine::testing::retouch_ramp(40, 30);
  const std::string input = png("photo.png", photo);
  OgpCloneStampStroke blur = bridge_dab(2, 5, 3.75f, 0.5f, 0, 0);
  const auto written = clone_stamp_apply_to_file(input, path("missing.jpg"), {blur}, path("out.jpg"), 90, 10, 7.5f);
  ASSERT_TRUE(written.has_value());
  // At scale 4 the stroke lies at (20, 15) with radius 2 and sigma 4 × 1.75.
  Rgb8Image blurred = photo;
  // Blurring the whole photo is a fair expectation here: three sigmas are 21 pixels, and that
  // margin around the 3 × 3 block already reaches past each edge of the 40 × 30 photo.
  gaussian_blur_rgb8_truncating(blurred, 7);
  Rgb8Image expected = photo;
  for (uint32_t y = 14; y <= 16; ++y) {
    for (uint32_t x = 19; x <= 21; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t at = (size_t{y} * 40 + x) * 3 + c;
        // Full opacity and a hard brush replace the pixel outright, so no blend enters the
        // expected value.
        expected.pixels[at] = blurred.pixels[at];
      }
    }
  }
  EXPECT_EQ(bytes_at(path("out.jpg")), jpeg_of(expected, 90));
}

// A requested quality with the quality and chroma subsampling the written file must show.
struct CloneQualityCase {
  uint32_t asked;
  float encoded;
  int32_t subsampling;  // 4:2:0, but none at full quality
};

TEST_F(CloneStampBridgeTest, QualityIsClampedAndAnUnreadableOriginalOnlyLogsAWarning) {
  const Rgb8Image photo = engine::testing::retouch_ramp(40, 30);
  const std::string input = png("photo.png", photo);
  const Rgb8Image expected = with_block_copied(photo, 10, 10, 10, 5);
  // 0 is raised to 1 and 250 lowered to 100. The neighbours 99 and 100 pin down where chroma
  // subsampling is switched off.
  for (const auto& c : {CloneQualityCase{0, 1, 2}, {250, 100, 0}, {100, 100, 0}, {99, 99, 2}, {75, 75, 2}}) {
    SCOPED_TRACE(c.asked);
    // Created anew for each case, so the warning found below belongs to this call and not to an
    // earlier one.
    engine::testing::LogCapture log;
    const auto written = clone_stamp_apply_to_file(input, path("missing.jpg"), {bridge_dab(0, 10, 10, 2, 20, 15)},
                                                   path("q.jpg"), c.asked, 0, 0);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(bytes_at(path("q.jpg")), jpeg_of(expected, c.encoded, c.subsampling));
    EXPECT_TRUE(engine::testing::contains(log, "写入EXIF元数据失败: "));
  }
}

TEST_F(CloneStampBridgeTest, RestoreStrokesNeedTheOriginalWhichIsResizedToThePhoto) {
  const Rgb8Image photo = engine::testing::retouch_ramp(40, 30);
  Rgb8Image original = engine::testing::retouch_ramp(20, 15);
  // Inverting the original keeps restored pixels from being mistaken for the photo's own.
  for (auto& v : original.pixels) v = static_cast<uint8_t>(255 - v);
  const std::string input = png("photo.png", photo);
  const std::string original_path = png("original.png", original);

  // With a restore stroke in the list the same missing file is an error, not a warning, because
  // there is nothing to paint from.
  const auto missing = clone_stamp_apply_to_packed(input, path("missing.png"), {bridge_dab(1, 10, 10, 2, 0, 0)});
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().text().starts_with("open original for restore: ")) << missing.error().text();

  const auto packed = clone_stamp_apply_to_packed(input, original_path, {bridge_dab(1, 10, 10, 2, 0, 0)});
  ASSERT_TRUE(packed.has_value());
  // The packed answer carries plain pixels, so they can be compared exactly without a JPEG
  // encoding in between.
  const auto result = unpack_packed_rgba(*packed);
  ASSERT_TRUE(result.has_value());
  // The original is half the photo's size. The expectation has to use the same filter, as another
  // one would give different values.
  const Rgb8Image resized = resize_rgb8(original, 40, 30, ResampleFilter::Lanczos3);
  Rgb8Image expected = photo;
  for (uint32_t y = 9; y <= 11; ++y) {
    for (uint32_t x = 9; x <= 11; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t at = (size_t{y} * 40 + x) * 3 + c;
        expected.pixels[at] = resized.pixels[at];
      }
    }
  }
  EXPECT_EQ(result->pixels, expected.pixels);
}

TEST_F(CloneStampBridgeTest, InPlaceOnAJpegTheOriginalsExifIsCopied) {
  engine::testing::TiffDirectories d;
  // Tag 271 is Make in TIFF and EXIF. It is put only into the original, so finding it in the
  // output shows that it was copied.
  d.ifd0 = {engine::testing::le_ascii(271, "Cam")};
  const auto original_jpeg = engine::testing::encode_jpeg(engine::testing::retouch_ramp(40, 30), 2, 90);
  const std::string original =
      dir_.write("original.jpg", engine::testing::jpeg_with_exif(original_jpeg, engine::testing::little_endian_exif(d)));
  const auto photo_jpeg = engine::testing::encode_jpeg(engine::testing::smooth_rgb8(40, 30), 2, 95);
  const std::string photo = dir_.write("export.jpg", photo_jpeg);
  // The photo is input and output at once, so it has to be read completely before it is replaced.
  const auto written = clone_stamp_apply_to_file(photo, original, {bridge_dab(0, 10, 10, 2, 20, 15)}, photo, 90, 0, 0);
  ASSERT_TRUE(written.has_value());
  const auto seen = engine::testing::decode_with_other_decoder(photo, engine::testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->width, 40u);
  // The stamped photo as it reads back after the same 4:2:0 encoding: chroma subsampling smears the hard edge
  // of the copied block by tens of levels, the same in both.
  const Rgb8Image stamped = with_block_copied(engine::testing::reference_jpeg_decode(photo_jpeg), 10, 10, 10, 5);
  const Rgb8Image expected = engine::testing::reference_jpeg_decode(jpeg_of(stamped, 90));
  // The output also carries the copied EXIF, so its bytes cannot equal those of jpeg_of; decoded
  // pixels are compared within a bound instead.
  EXPECT_TRUE(engine::testing::pixels_within(*seen, expected.pixels, 3, engine::testing::kSmoothJpegBound));
  const auto tags = engine::testing::read_tags_with_exiftool(photo, {"Make"});
  ASSERT_TRUE(tags.has_value()) << tags.error();
  EXPECT_EQ(*tags, (std::map<std::string, std::string>{{"Make", "Cam"}}));
}

TEST_F(CloneStampBridgeTest, AFailedWriteLeavesThePhotoInPlaceWhole) {
  const std::string photo = dir_.write("export.jpg", engine::testing::encode_jpeg(engine::testing::retouch_ramp(40, 30), 2, 95));
  const auto before = bytes_at(photo);
  // A default std::expected holds an empty string and counts as success, so only the call below
  // can turn it into an error.
  std::expected<std::string, EngineError> written;
  {
    // The limit of 200 bytes is too small for the encoded photo and makes the write fail. Its
    // scope ends before the file is read back.
    const engine::testing::FileSizeLimit limit(200);
    written = clone_stamp_apply_to_file(photo, photo, {bridge_dab(0, 10, 10, 2, 20, 15)}, photo, 90, 0, 0);
  }
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "File too large");
  // Output and input share one path, so a write straight into that file would have cut the photo
  // short.
  EXPECT_EQ(bytes_at(photo), before);
}

TEST_F(CloneStampBridgeTest, BothFunctionsAnswerThroughTheBridge) {
  const Rgb8Image photo = engine::testing::retouch_ramp(40, 30);
  const std::string input = png("photo.png", photo);
  const std::vector<OgpCloneStampStroke> strokes{bridge_dab(0, 10, 10, 2, 20, 15)};
  // The original's path is empty, which clone strokes accept. The arguments follow the order of
  // the C++ function's parameters.
  const auto packed = engine::testing::result_of<std::vector<uint8_t>>(engine::testing::call(
      FunctionId::optimal_group_photo_clone_stamp_apply_to_packed, std::string(input), std::string(), strokes));
  EXPECT_EQ(packed, pack_rgba(with_block_copied(photo, 10, 10, 10, 5)));
  const std::string out = path("bridge.jpg");
  EXPECT_EQ(engine::testing::result_of<std::string>(engine::testing::call(
                FunctionId::optimal_group_photo_clone_stamp_apply, std::string(input), std::string(), strokes,
                std::string(out), uint32_t{90}, 40.0f, 30.0f)),
            out);
  EXPECT_EQ(bytes_at(out), jpeg_of(with_block_copied(photo, 10, 10, 10, 5), 90));
  const auto empty = engine::testing::call(FunctionId::optimal_group_photo_clone_stamp_apply_to_packed,
                                           std::string(input), std::string(), std::vector<OgpCloneStampStroke>{});
  // The failed call answers with a 1 in its first byte, and the message is the one a direct call
  // reports.
  EXPECT_EQ(empty.at(0), 1);
  EXPECT_EQ(engine::testing::text_of(empty), "未提供修图笔触");
}

}  // namespace
}  // namespace engine
