// The watermark tool's export of one photo: the copy at opacity 0, PNG or JPEG by the output name, EXIF,
// the print resolution, the error texts, files another decoder reads, and bridge function 27.
#include "watermark/wm_tool_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "support/bridge_call.h"
#include "support/exif_fixtures.h"
#include "support/jpeg_test_images.h"
#include "support/other_decoder.h"
#include "support/outside_command.h"
#include "support/outside_resolution.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Settings as the app writes them; `picture` empty gives a text watermark, else a picture one.
std::string tool_json(int32_t opacity, const std::string& picture, int32_t layout = 2, int32_t jpg_quality = 100) {
  // The picture path alone picks the kind: empty gives type 0 with a text and a null path,
  // otherwise type 1 with an empty text. The path is pasted in without escaping, so it must hold
  // no quote or backslash.
  const bool text = picture.empty();
  return R"({"wmType":)" + std::string(text ? "0" : "1") + R"(,"wmLayout":)" + std::to_string(layout) +
         R"(,"wmGridIndex":0,"wmOpacity":)" + std::to_string(opacity) + R"(,"wmText":)" +
         (text ? R"("样片")" : R"("")") + R"(,"wmTextColor":4278190080,"wmImagePath":)" +
         (text ? std::string("null") : "\"" + picture + "\"") +
         R"(,"fontSizeLogical":100,"imageScalePercent":100,"angleDeg":0.0,"customNormX":0.0,"customNormY":0.0,)"
         R"("jpgQuality":)" +
         std::to_string(jpg_quality) + "}";
}

// Each test has its own scratch folder. The helpers write an input into it and return the path, so
// a test can name its outputs beside them without meeting another test's files.
class WmToolExportTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, bytes);
    return path;
  }
  // 400 × 300 grey JPEG; a 10 × 10 red square picture becomes 96 × 96 at the top-left with free (0, 0).
  std::string photo() const {
    // Both halves have the same grey, so any pixel the watermark does not touch stays close to
    // 128.
    return write("photo.jpg", testing::tj_encode(testing::halves_image(400, 300, {128, 128, 128}, {128, 128, 128}), 0));
  }
  // PNG is lossless, so the picture reaches the exporter as exactly (255, 0, 0) and a PNG export
  // can be compared without a margin.
  std::string square() const {
    return write("square.png", testing::encode_png(testing::halves_image(10, 10, {255, 0, 0}, {255, 0, 0})));
  }

  testing::ScratchDir dir_;
};

// At opacity 0 the output name has no say: out.png receives the JPEG bytes unchanged, although the
// settings name a usable picture.
TEST_F(WmToolExportTest, OpacityZeroCopiesTheInputByteForByte) {
  const std::string input = photo();
  const std::string output = dir_.path("out.png");
  ASSERT_TRUE(export_watermark_tool_image(input, output, tool_json(0, square())));
  EXPECT_EQ(testing::file_bytes(output), testing::file_bytes(input));

  // A negative opacity takes the same copying path, which shows in the prefix: the missing input
  // fails as a copy, not as a decode.
  const auto failed = export_watermark_tool_image(dir_.path("missing.jpg"), dir_.path("out2.jpg"), tool_json(-5, ""));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message.rfind("copy: ", 0), 0u) << failed.error().text();
}

TEST_F(WmToolExportTest, ThePngOrJpegFormatFollowsTheOutputName) {
  struct Case {
    std::string name;
    std::string format;
    int sampling;
  };
  const std::string input = photo();
  const std::string picture = square();
  // The .png ending counts in either case. Any other name here, even .webp or one without an
  // extension, gives a JPEG. The sampling is 0 for the JPEGs, and −1 is what the decoder helper
  // reports for a PNG.
  for (const Case& c : {
           Case{"a.png", "PNG", -1},
           Case{"b.PNG", "PNG", -1},
           Case{"c.jpg", "JPEG", 0},
           Case{"d.webp", "JPEG", 0},
           Case{"e", "JPEG", 0},
       }) {
    const std::string output = dir_.path(c.name);
    const auto exported = export_watermark_tool_image(input, output, tool_json(100, picture));
    ASSERT_TRUE(exported) << c.name << ": " << exported.error().text();
    const auto view = testing::decode_with_other_decoder(output);
    ASSERT_TRUE(view) << c.name;
    EXPECT_EQ(view->format, c.format) << c.name;
    EXPECT_EQ(view->mode, "RGB") << c.name;
    EXPECT_EQ(std::pair(view->width, view->height), std::pair(400u, 300u)) << c.name;
    EXPECT_EQ(view->jpeg_sampling, c.sampling) << c.name;
    // The picture covers the top-left corner: exactly red in the PNG, nearly in the JPEG.
    ASSERT_EQ(view->first_pixel.size(), 3u) << c.name;
    EXPECT_NEAR(view->first_pixel[0], 255, c.format == "PNG" ? 0 : 3) << c.name;
    EXPECT_NEAR(view->first_pixel[1], 0, c.format == "PNG" ? 0 : 3) << c.name;
  }
}

// Orientation 8 means the stored left edge is shown at the bottom, so the export must turn the
// pixels and swap the sides.
TEST_F(WmToolExportTest, JpegsAreAlwaysAtFullQualityWithUprightExif) {
  // Stored 400 × 300, left half red; orientation 8 shows it 300 × 400 with the red half at the bottom.
  const auto stored = testing::halves_image(400, 300, {230, 20, 20}, {20, 20, 230});
  const std::string input = write("turned.jpg", testing::with_exif_orientation(testing::tj_encode(stored, 0), 8));
  const std::string low = dir_.path("low.jpg");
  const std::string high = dir_.path("high.jpg");
  ASSERT_TRUE(export_watermark_tool_image(input, low, tool_json(100, "", 2, 10)));
  ASSERT_TRUE(export_watermark_tool_image(input, high, tool_json(100, "", 2, 100)));
  const Bytes jpeg = testing::file_bytes(high);
  // Qualities 10 and 100 must give the same bytes: jpgQuality is checked when the settings are
  // read but does not steer the encoder.
  EXPECT_EQ(testing::file_bytes(low), jpeg);

  EXPECT_EQ(testing::jpeg_size(jpeg), (testing::JpegSize{300, 400}));
  const auto pixels = testing::tj_decode(jpeg);
  // The upright picture is 400 high, with the colours meeting at row 200, so row 300 is red and
  // row 100 is blue.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 150, 300), {230, 20, 20}, 10));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 150, 100), {20, 20, 230}, 10));
  const auto values = testing::exif_values(testing::exif_block_of(jpeg).value_or(Bytes{}));
  // The pixels are already turned, so the tag has to say 1; a leftover 8 would make viewers turn
  // them again. The two dimensions must follow the swap as well.
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "300");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "400");

  const std::string png = dir_.path("turned.png");
  ASSERT_TRUE(export_watermark_tool_image(input, png, tool_json(100, "")));
  // The PNG export of the same photo carries no EXIF block.
  EXPECT_FALSE(testing::exif_block_of(testing::file_bytes(png)));
}

TEST_F(WmToolExportTest, TheSourcesPrintResolutionIsKeptInJpegAndPng) {
  // PNG stores whole pixels per metre: 240 per inch is 9448.8, stored as 9449, which reads as
  // 94.49 per centimetre and, times 0.0254, as 240.00 per inch again.
  const struct {
    const char* source;
    const char* density;  // as ImageMagick writes it
    const char* output;
    const char* seen;
  } cases[] = {
      {"studio.jpg", "-units PixelsPerInch -density 240", "studio_out.jpg",
       "identify 240.00 240.00 PixelsPerInch, Pillow 240.00 240.00"},
      // A PNG states its resolution per metre.
      {"studio_png.jpg", "-units PixelsPerInch -density 240", "studio_out.png",
       "identify 94.49 94.49 PixelsPerCentimeter, Pillow 240.00 240.00"},
      {"scan.png", "-units PixelsPerInch -density 300", "scan_out.jpg",
       "identify 300.00 300.00 PixelsPerInch, Pillow 300.00 300.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string input = dir_.path(c.source);
    // This needs ImageMagick's convert and the scikit-image sample picture on the machine. 2>&1
    // puts convert's complaints into the output that the next check prints.
    const auto made = testing::run_outside_command(
        "convert /usr/lib/python3/dist-packages/skimage/data/astronaut.png -resize 200x200 " + std::string(c.density) +
        " " + testing::shell_quoted(input) + " 2>&1");
    ASSERT_EQ(made.exit_code, 0) << made.output;
    const std::string output = dir_.path(c.output);
    ASSERT_TRUE(export_watermark_tool_image(input, output, tool_json(100, "")));
    EXPECT_EQ(testing::resolution_seen_outside(output), c.seen);
  }
}

TEST_F(WmToolExportTest, SettingsWithoutAWatermarkReencodeThePhoto) {
  const std::string input = photo();
  const std::string output = dir_.path("plain.png");
  // The type is text but wmText is absent, so there is nothing to draw. Opacity 100 keeps the
  // export off the copying path, and the output therefore has to be a real PNG.
  const std::string json = R"({"wmType":0,"wmLayout":0,"wmGridIndex":0,"wmOpacity":100,"wmTextColor":0,)"
                           R"("fontSizeLogical":40,"imageScalePercent":100,"angleDeg":0.0,"customNormX":0.5,)"
                           R"("customNormY":0.5,"jpgQuality":100})";
  ASSERT_TRUE(export_watermark_tool_image(input, output, json));
  const auto view = testing::decode_with_other_decoder(output);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->format, "PNG");
  for (const int value : view->first_pixel) EXPECT_NEAR(value, 128, 2);
}

TEST_F(WmToolExportTest, FailuresCarryTheirPrefixes) {
  const std::string input = photo();
  const std::string junk = write("junk.png", Bytes(64, 7));
  const std::string no_folder = dir_.path("none/out");
  struct Case {
    std::string what;
    std::string input;
    std::string output;
    std::string json;
    std::string prefix;
  };
  // An empty prefix matches any message, so the last two rows only ask for a failure with some
  // text and no output file.
  const std::vector<Case> cases = {
      {"settings without jpgQuality", input, dir_.path("1.jpg"), R"({"wmType":0})", "wm json: "},
      {"jpgQuality 300", input, dir_.path("2.jpg"), tool_json(100, "", 2, 300), "wm json: "},
      {"not JSON", input, dir_.path("3.jpg"), "[", "wm json: "},
      {"JPEG into a missing folder", input, no_folder + ".jpg", tool_json(100, ""), "jpeg write: "},
      {"PNG into a missing folder", input, no_folder + ".png", tool_json(100, ""), "png save: "},
      {"undecodable picture", input, dir_.path("4.jpg"), tool_json(100, junk), ""},
      {"undecodable input", junk, dir_.path("5.jpg"), tool_json(100, ""), ""},
  };
  for (const Case& c : cases) {
    const auto exported = export_watermark_tool_image(c.input, c.output, c.json);
    ASSERT_FALSE(exported) << c.what;
    // rfind with position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(exported.error().message.rfind(c.prefix, 0), 0u) << c.what << ": " << exported.error().text();
    // There has to be a detail behind the prefix, not the prefix alone.
    EXPECT_GT(exported.error().text().size(), c.prefix.size() + 2) << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.output)) << c.what;
  }
  // The callback supplies the font bytes. It returns 128 bytes that are no font, so the failure
  // comes from parsing them and not from a font that could not be found.
  const auto font = export_watermark_tool_image_using(input, dir_.path("6.jpg"), tool_json(100, ""),
                                                      [] { return std::optional(Bytes(128, 1)); });
  ASSERT_FALSE(font);
  EXPECT_EQ(font.error().message.rfind("font parse: ", 0), 0u) << font.error().text();
}

TEST_F(WmToolExportTest, BridgeFunctionTakesInputOutputAndSettings) {
  // The recording port is installed before the first bridge call.
  testing::RecordingPort::instance().install();
  const std::string input = photo();
  const std::string output = dir_.path("bridge.png");
  const Bytes done = testing::call(bridge::FunctionId::export_watermark_tool_image, input, output,
                                   tool_json(100, square()));
  // Success is a single 0 byte. A failure, as below, starts with 1 and carries the error text with
  // the same prefix as the direct call.
  EXPECT_EQ(done, Bytes{0}) << testing::text_of(done);
  const auto view = testing::decode_with_other_decoder(output);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->format, "PNG");

  const Bytes failed =
      testing::call(bridge::FunctionId::export_watermark_tool_image, input, output, std::string(R"({"wmType":0})"));
  ASSERT_EQ(failed.at(0), 1);
  EXPECT_EQ(testing::text_of(failed).rfind("wm json: ", 0), 0u) << testing::text_of(failed);
}

}  // namespace
}  // namespace engine
