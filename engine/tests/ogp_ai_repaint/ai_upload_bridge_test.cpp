// The upload of an AI repaint through the bridge: crop, canvas padding, sizes, patch JPEG and mask PNG, as
// this engine and two outside readers (Pillow, ImageMagick) decode them.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bridge/function_ids.h"
#include "image/codec/byte_source.h"
#include "image/codec/image_codec.h"
#include "live_portrait/packed_rgba.h"
#include "ogp_ai_repaint/crop_context_fixture.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/other_decoder.h"
#include "support/outside_command.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;
using bridge::OgpAiInpaintCropContext;
using bridge::OgpAiInpaintUploadResult;
using engine::testing::crop_context_of;

// R = x mod 256, G = y mod 256, B = 77: every pixel tells where it came from.
Rgb8Image coordinate_image(uint32_t width, uint32_t height) {
  // The fill sets blue for the whole image, so the loop writes only red and green. Coordinates
  // wrap at 256: x = 1999 is stored as 207.
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 77)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
    }
  }
  return image;
}

// Reads an upload through the codec layer by guessing the format from the bytes, so the caller
// never states whether it is JPEG or PNG. The source is declared before the decoder and therefore
// outlives it.
DecodedImage decode_upload_file(const std::vector<uint8_t>& bytes) {
  codec::MemorySource source(bytes);
  auto format = codec::guess_format(source);
  EXPECT_TRUE(format.has_value());
  auto decoder = codec::make_decoder(format.value_or(std::nullopt), source, codec::CodecLimits{});
  EXPECT_TRUE(decoder.has_value());
  auto image = (*decoder)->decode();
  EXPECT_TRUE(image.has_value());
  return std::move(*image);
}

uint8_t mask_alpha(const DecodedImage& mask, uint32_t x, uint32_t y) {
  // Alpha is the fourth byte of an RGBA8 pixel, so the mask must have that layout before this is
  // called.
  return mask.u8()[(size_t{y} * mask.width + x) * 4 + 3];
}

std::vector<uint8_t> packed_pixel(const std::vector<uint8_t>& packed, uint32_t x, uint32_t y) {
  // The width is stored little-endian in the first four header bytes. The top byte is widened to
  // unsigned first, because shifting a promoted int by 24 could reach its sign bit.
  const uint32_t width = packed[0] | packed[1] << 8 | packed[2] << 16 | uint32_t{packed[3]} << 24;
  // The height takes the other four header bytes, so pixels start at offset 8.
  const uint8_t* p = packed.data() + 8 + (size_t{y} * width + x) * 4;
  return {p, p + 4};
}

class AiUploadBridge : public ::testing::Test {
 protected:
  void SetUp() override { engine::testing::RecordingPort::instance().install(); }

  // Gives the raw reply, which the failure tests need; the upload helper below it unpacks the same
  // call into a result.
  static engine::testing::Bytes call_upload(const Rgb8Image& image, double left, double top, double width,
                                            double height, uint32_t long_side, bool strict) {
    return engine::testing::call(FunctionId::optimal_group_photo_prepare_ai_inpaint_upload, pack_rgba(image), left,
                                 top, width, height, long_side, strict);
  }
  static OgpAiInpaintUploadResult upload(const Rgb8Image& image, double left, double top, double width,
                                         double height, uint32_t long_side, bool strict) {
    return engine::testing::result_of<OgpAiInpaintUploadResult>(
        call_upload(image, left, top, width, height, long_side, strict));
  }
};

// The 40 × 40 selection gets surroundings up to an 80 × 80 crop, held at the image's corner
// because only 10 pixels lie to its left and above. The crop is then enlarged by the whole factor
// 11 to 880 × 880, so mask edges fall exactly on block borders.
TEST_F(AiUploadBridge, ASmallStrictSelectionIsEnlargedByAnExactFactor) {
  const OgpAiInpaintUploadResult result = upload(coordinate_image(2000, 1500), 10, 10, 40, 40, 0, true);
  EXPECT_EQ(result.crop_context, crop_context_of(0, 0, 80, 80, 10, 10, 40, 40, 11, 880, 880));
  EXPECT_EQ(result.canvas_pad_x, 0u);
  EXPECT_EQ(result.canvas_pad_y, 0u);
  // The crop fits inside the photo, so the returned source keeps its size and no padding is added.
  EXPECT_EQ(result.source_packed_rgba.size(), 8u + 2000 * 1500 * 4);
  const DecodedImage patch = decode_upload_file(result.patch_jpeg);
  EXPECT_EQ(patch.width, 880u);
  EXPECT_EQ(patch.height, 880u);
  // The mask is 80 × 80 with the selection at 10..50, each pixel an 11 × 11 block.
  const DecodedImage mask = decode_upload_file(result.mask_png);
  ASSERT_EQ(mask.layout, PixelLayout::RGBA8);
  ASSERT_EQ(mask.width, 880u);
  // The selection's transparent area runs from 10 × 11 = 110 up to, but not including, 50 × 11 =
  // 550. Points on both sides of these borders catch a shift by one pixel or a smoothed edge.
  for (const auto& [x, y, alpha] :
       {std::tuple{109u, 300u, 255}, std::tuple{110u, 300u, 0}, std::tuple{549u, 549u, 0},
        std::tuple{550u, 300u, 255}, std::tuple{300u, 109u, 255}, std::tuple{0u, 0u, 255}}) {
    EXPECT_EQ(mask_alpha(mask, x, y), alpha) << x << "," << y;
  }
}

TEST_F(AiUploadBridge, AWholeImageSelectionPadsTheCanvasWithItsEdges) {
  const Rgb8Image image = coordinate_image(2000, 1500);
  const OgpAiInpaintUploadResult result = upload(image, 0, 0, 2000, 1500, 0, true);
  // With the whole photo selected there are no surroundings left, so the canvas grows to 2032 ×
  // 1536. The 32 and 36 extra pixels are split evenly, and the selection starts at (16, 18) in the
  // padded canvas.
  EXPECT_EQ(result.crop_context, crop_context_of(0, 0, 2032, 1536, 16, 18, 2000, 1500, 1, 2032, 1536));
  EXPECT_EQ(result.canvas_pad_x, 16u);
  EXPECT_EQ(result.canvas_pad_y, 18u);
  const auto& source = result.source_packed_rgba;
  ASSERT_EQ(source.size(), 8u + 2032 * 1536 * 4);
  // Padding repeats the nearest edge pixel, so the corner shows source (0, 0). At (20, 25) the
  // source pixel is (20 − 16, 25 − 18) = (4, 7), and the far corner shows the photo's last pixel.
  EXPECT_EQ(packed_pixel(source, 0, 0), (std::vector<uint8_t>{0, 0, 77, 255}));
  EXPECT_EQ(packed_pixel(source, 20, 0), (std::vector<uint8_t>{4, 0, 77, 255}));
  EXPECT_EQ(packed_pixel(source, 20, 25), (std::vector<uint8_t>{4, 7, 77, 255}));
  EXPECT_EQ(packed_pixel(source, 2031, 1535), (std::vector<uint8_t>{1999 % 256, 1499 % 256, 77, 255}));
  const DecodedImage mask = decode_upload_file(result.mask_png);
  EXPECT_EQ(mask_alpha(mask, 15, 100), 255);
  EXPECT_EQ(mask_alpha(mask, 16, 100), 0);
  // The selection's last pixel is (16 + 2000 − 1, 18 + 1500 − 1) = (2015, 1517); one column
  // further the mask is opaque again.
  EXPECT_EQ(mask_alpha(mask, 2015, 1517), 0);
  EXPECT_EQ(mask_alpha(mask, 2016, 1517), 255);
}

TEST_F(AiUploadBridge, AStrictSelectionTooNarrowFailsWithItsAspect) {
  const auto reply = call_upload(coordinate_image(300, 400), 5, 5, 10, 200, 0, true);
  EXPECT_EQ(reply.at(0), 1);
  // The text is a fixed prefix, the kind of problem and a number, and is compared in full. The
  // number is not the bare selection ratio, which would be 200 / 10 = 20.
  EXPECT_EQ(engine::testing::text_of(reply), "OGP_AI_SIZE:selection_aspect:13.0");
}

// In this regime the crop has no added surroundings, and a fully transparent mask marks the whole
// patch for repainting. Sizes only shrink: 300 × 200 stays at scale 1, while 1200 × 600 is brought
// to 1024 × 512.
TEST_F(AiUploadBridge, WithoutStrictSizesTheCropIsTheSelectionAndTheMaskTransparent) {
  struct LimitedCase {
    double left, top, width, height;
    uint32_t long_side;
    OgpAiInpaintCropContext context;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c :
       {LimitedCase{100, 50, 300, 200, 1024, crop_context_of(100, 50, 300, 200, 100, 50, 300, 200, 1, 300, 200)},
        LimitedCase{0, 0, 1200, 600, 1024,
                    crop_context_of(0, 0, 1200, 600, 0, 0, 1200, 600, 1024.0 / 1200, 1024, 512)},
        // A value that is not finite is read as 0; a long side below 16 counts as 16.
        LimitedCase{nan, 10.5, 20, 30, 0, crop_context_of(0, 10, 20, 31, 0, 10, 20, 31, 0.5, 10, 16)}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const OgpAiInpaintUploadResult result =
        upload(coordinate_image(1300, 700), c.left, c.top, c.width, c.height, c.long_side, false);
    // The whole context is compared, since later steps use it to put the patch back in place.
    EXPECT_EQ(result.crop_context, c.context);
    const DecodedImage mask = decode_upload_file(result.mask_png);
    ASSERT_EQ(mask.width, c.context.upload_patch_width);
    // Starts at the first alpha byte and steps by one pixel, stopping at the first opaque one.
    for (size_t i = 3; i < mask.u8().size(); i += 4) ASSERT_EQ(mask.u8()[i], 0) << i;
  }
}

TEST_F(AiUploadBridge, ThePatchIsTheCropAsStored) {
  // A 1:1 non-strict upload: the JPEG holds the crop's pixels (4:4:4 at quality 95, so within a few levels).
  const OgpAiInpaintUploadResult result = upload(coordinate_image(64, 64), 8, 16, 32, 32, 1024, false);
  const DecodedImage patch = decode_upload_file(result.patch_jpeg);
  ASSERT_EQ(patch.width, 32u);
  // This is the crop's last pixel, (31, 31). Its colour must be the crop origin plus that offset,
  // 39 and 47, so a crop shifted by more than a few pixels would show.
  const uint8_t* corner = patch.u8().data() + (size_t{31} * 32 + 31) * 3;
  EXPECT_NEAR(corner[0], 8 + 31, 3);
  EXPECT_NEAR(corner[1], 16 + 31, 3);
}

TEST_F(AiUploadBridge, OutsideReadersDecodeThePatchAndTheMask) {
  const OgpAiInpaintUploadResult result = upload(coordinate_image(300, 200), 50, 40, 60, 50, 0, true);
  // The folder lives until the end of the test, because the outside programs open the files by
  // path.
  const engine::testing::TempFolder folder;
  const std::string patch = folder.write("patch.jpg", result.patch_jpeg);
  const std::string mask = folder.write("mask.png", result.mask_png);
  // Expected sizes come from the returned context, which ties the numbers the caller sees to the
  // real files.
  const uint32_t w = result.crop_context.upload_patch_width, h = result.crop_context.upload_patch_height;
  const auto every_pixel = engine::testing::OtherDecoderPixels::every_pixel;
  const auto seen_patch = engine::testing::decode_with_other_decoder(patch, every_pixel);
  ASSERT_TRUE(seen_patch.has_value());
  EXPECT_EQ(seen_patch->format, "JPEG");
  // Pillow reports 0 for 4:4:4, which means that colour is stored at full resolution.
  EXPECT_EQ(seen_patch->jpeg_sampling, 0);
  EXPECT_EQ(seen_patch->width, w);
  const DecodedImage our_patch = decode_upload_file(result.patch_jpeg);
  ASSERT_EQ(our_patch.layout, PixelLayout::RGB8);
  // JPEG decoders may round differently, so the patch is compared within a bound, while the PNG
  // mask below is held to the lossless one.
  EXPECT_TRUE(engine::testing::pixels_within(*seen_patch, our_patch.u8(), 3, engine::testing::kSameJpegBound));
  const auto seen_mask = engine::testing::decode_with_other_decoder(mask, every_pixel);
  ASSERT_TRUE(seen_mask.has_value());
  EXPECT_EQ(seen_mask->format, "PNG");
  EXPECT_EQ(seen_mask->mode, "RGBA");
  // Opaque black at the corner means that the first pixel lies outside the selection.
  EXPECT_EQ(seen_mask->first_pixel, (std::vector<int>{0, 0, 0, 255}));
  const DecodedImage our_mask = decode_upload_file(result.mask_png);
  ASSERT_EQ(our_mask.layout, PixelLayout::RGBA8);
  EXPECT_TRUE(engine::testing::pixels_within(*seen_mask, our_mask.u8(), 4, engine::testing::kLosslessBound));

  for (const auto& [path, format] : {std::pair{patch, "JPEG"}, std::pair{mask, "PNG"}}) {
    // Warnings are sent into the captured output and regarded in the exit code, so even a file
    // that is readable with complaints fails. The path is quoted for the shell.
    const auto seen =
        engine::testing::run_outside_command("identify -regard-warnings -format '%m %w %h' '" + path + "' 2>&1");
    ASSERT_EQ(seen.exit_code, 0) << seen.output;
    EXPECT_EQ(seen.output, std::string(format) + " " + std::to_string(w) + " " + std::to_string(h));
  }
}

TEST_F(AiUploadBridge, AMalformedPreviewBufferFailsWithTheReadersText) {
  // Four bytes hold only the width of a packed header that needs eight, so the reader stops before
  // the selection or the sizes matter. Its text reaches the caller without a prefix.
  const auto reply = engine::testing::call(FunctionId::optimal_group_photo_prepare_ai_inpaint_upload,
                                           std::vector<uint8_t>{1, 0, 0, 0}, 0.0, 0.0, 1.0, 1.0, uint32_t{1024}, false);
  EXPECT_EQ(reply.at(0), 1);
  EXPECT_EQ(engine::testing::text_of(reply), "packed rgba too short");
}

}  // namespace
}  // namespace engine
