// Client-selection thumbnails: size, quality, EXIF, the watermark drawn or left out, files another decoder
// reads, and bridge function 108.
#include "watermark/pick_thumbnail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "support/bridge_call.h"
#include "support/exif_fixtures.h"
#include "support/jpeg_test_images.h"
#include "support/other_decoder.h"
#include "support/raw_fixtures.h"
#include "watermark/cjk_font.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;
using OptText = std::optional<std::string>;

// A thumbnail watermark as the app writes it, with the picture path quoted in or null.
std::string thumb_json(int32_t type, int32_t layout, int32_t opacity, const std::string& image_path,
                       const std::string& tail = "") {
  // The path goes between quotes unescaped, so it must hold no quote or backslash. A tail is
  // inserted before the closing brace and must begin with a comma; one that names wmTextColor puts
  // that key in a second time. The default colour 4294967295 has all 32 bits set and does not fit
  // a signed 32-bit integer.
  return R"({"enabled":true,"wmType":)" + std::to_string(type) + R"(,"wmLayout":)" + std::to_string(layout) +
         R"(,"wmGridIndex":0,"wmOpacity":)" + std::to_string(opacity) +
         R"(,"wmText":"样片","wmTextColor":4294967295,"wmImagePath":)" +
         (image_path.empty() ? std::string("null") : "\"" + image_path + "\"") + tail + "}";
}

class PickThumbnailTest : public ::testing::Test {
 protected:
  // Writing the same name again replaces the earlier photo, which the size test relies on in its
  // loop.
  std::string photo(const std::string& name, const Bytes& jpeg) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, jpeg);
    return path;
  }
  // Both halves get the same grey, giving a flat background on which a watermark is the one thing
  // that can stand out.
  std::string grey_photo() const {
    return photo("grey.jpg", testing::tj_encode(testing::halves_image(400, 300, {128, 128, 128}, {128, 128, 128}), 0));
  }
  // The picture is twice as wide as high, so a grid unit of 78 turns it into 78 × 39.
  std::string red_picture() const {
    const std::string path = dir_.path("red.png");
    testing::write_bytes(path, testing::encode_png(testing::halves_image(20, 10, {255, 0, 0}, {255, 0, 0})));
    return path;
  }

  static Bytes thumbnail(const std::string& path, uint32_t max_edge, uint8_t quality, const OptText& json) {
    auto jpeg = resize_pick_thumb_with_watermark(path, max_edge, quality, json);
    // The error text is read only when the expectation fails, as a successful result has none. The
    // failure does not stop the test, so an empty vector is returned in place of a missing value.
    EXPECT_TRUE(jpeg) << jpeg.error().text();
    return jpeg.value_or(Bytes{});
  }

  testing::ScratchDir dir_;
};

// The longer side is brought to the limit and the other follows: 600 × 400 at 128 gives 400 × 128
// / 600 = 85.3, so 85. Photos already within the limit keep their size, and a limit of 0 still
// yields a 1 × 1 image.
TEST_F(PickThumbnailTest, ShrinksToTheMaxEdgeAndNeverEnlarges) {
  struct Case {
    uint32_t width, height, max_edge;
    testing::JpegSize size;
  };
  for (const Case& c : {
           Case{600, 400, 128, {128, 85}},
           Case{400, 600, 128, {85, 128}},
           Case{80, 60, 128, {80, 60}},
           Case{80, 60, 80, {80, 60}},
           Case{600, 400, 0, {1, 1}},
       }) {
    const std::string path = photo("p.jpg", testing::tj_encode(testing::gradient_image(c.width, c.height), 2));
    EXPECT_EQ(testing::jpeg_size(thumbnail(path, c.max_edge, 82, std::nullopt)), c.size)
        << c.width << "x" << c.height << " to " << c.max_edge;
  }
}

TEST_F(PickThumbnailTest, QualityIsClampedToOneToHundred) {
  // Noise compresses badly, so a change in quality shows clearly in the file size; the limit of
  // 1000 exceeds both sides and keeps resizing out of the comparison.
  const std::string path = photo("noise.jpg", testing::tj_encode(testing::noise_image(96, 64, 3), 0, 100));
  // Whole files are compared, which relies on equal input giving equal bytes.
  EXPECT_EQ(thumbnail(path, 1000, 0, std::nullopt), thumbnail(path, 1000, 1, std::nullopt));
  EXPECT_EQ(thumbnail(path, 1000, 200, std::nullopt), thumbnail(path, 1000, 100, std::nullopt));
  // Without this check the two equalities above would also hold if quality were ignored.
  EXPECT_LT(thumbnail(path, 1000, 1, std::nullopt).size(), thumbnail(path, 1000, 100, std::nullopt).size());
}

TEST_F(PickThumbnailTest, TurnedPhotosComeUprightWithOrientationOneAndTheThumbnailSize) {
  // Stored 400 × 300, left half red; orientation 6 shows it 300 × 400 with the red half on top.
  const auto stored = testing::halves_image(400, 300, {230, 20, 20}, {20, 20, 230});
  const std::string path = photo("turned.jpg", testing::with_exif_orientation(testing::tj_encode(stored, 0), 6));
  // The settings are valid but have opacity 0, so the photo takes the watermark path without
  // gaining any marks that could disturb the colours.
  const Bytes jpeg = thumbnail(path, 100, 90, thumb_json(0, 0, 0, ""));
  // The limit applies to the upright 300 × 400 picture: 300 × 100 / 400 = 75 by 100.
  EXPECT_EQ(testing::jpeg_size(jpeg), (testing::JpegSize{75, 100}));
  const auto pixels = testing::tj_decode(jpeg);
  // Samples the middle column well inside the top and bottom halves, away from the border where
  // the colours mix; the tolerance covers JPEG loss.
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 37, 15), {230, 20, 20}, 30));
  EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, 37, 85), {20, 20, 230}, 30));
  const auto block = testing::exif_block_of(jpeg);
  ASSERT_TRUE(block);
  const auto values = testing::exif_values(*block);
  // The pixels are already turned, so a remaining 6 would make viewers turn the picture a second
  // time.
  EXPECT_EQ(values.at("Exif.Image.Orientation"), "1");
  // The stored dimensions must describe the thumbnail, not the 400 × 300 source.
  EXPECT_EQ(values.at("Exif.Photo.PixelXDimension"), "75");
  EXPECT_EQ(values.at("Exif.Photo.PixelYDimension"), "100");
}

// Bad settings must not cost the user the thumbnail: the result has to equal, byte for byte, the
// one made with no settings.
TEST_F(PickThumbnailTest, SettingsThatDrawNothingGiveThePlainThumbnail) {
  const std::string path = grey_photo();
  const Bytes plain = thumbnail(path, 1000, 82, std::nullopt);
  const std::string picture = red_picture();
  struct Case {
    std::string what;
    std::string json;
  };
  // The colour cases use a picture watermark, which needs no colour, so they show that one bad
  // field discards the whole settings. The case with 1.5 is written as an array, where the fields
  // are found by position instead of by key.
  const std::vector<Case> cases = {
      {"not JSON", "{"},
      {"colour -1", thumb_json(1, 0, 100, picture, R"(,"wmTextColor":-1)")},
      {"colour missing", R"({"enabled":true,"wmType":1,"wmLayout":0,"wmGridIndex":0,"wmOpacity":100,)"
                         R"("wmImagePath":")" + picture + R"("})"},
      {"colour 1.5", R"([true,1,0,0,100,null,1.5,")" + picture + R"(",null,null,null,null])"},
      {"disabled", R"({"enabled":false,"wmType":1,"wmLayout":0,"wmGridIndex":0,"wmOpacity":100,"wmTextColor":0,)"
                   R"("wmImagePath":")" + picture + R"("})"},
      {"opacity 0", thumb_json(1, 0, 0, picture)},
      {"opacity -5", thumb_json(1, 1, -5, picture)},
      {"picture missing", thumb_json(1, 0, 100, dir_.path("gone.png"))},
      {"picture type without a path", thumb_json(1, 0, 100, "")},
  };
  for (const Case& c : cases) EXPECT_EQ(thumbnail(path, 1000, 82, c.json), plain) << c.what;
  // The same picture at full opacity is drawn.
  EXPECT_NE(thumbnail(path, 1000, 82, thumb_json(1, 0, 100, picture)), plain);
}

TEST_F(PickThumbnailTest, AnUnusableFontLeavesTheTextOutButNotTheThumbnail) {
  const std::string path = grey_photo();
  // Type 0 is text at full opacity, so whether anything is drawn depends on the font alone.
  const std::string json = thumb_json(0, 0, 100, "");
  // Goes through the variant that accepts a font finder, so a missing or broken font can be
  // simulated on a machine that has a good one.
  auto with_font = [&](FontFinder find_font) {
    auto jpeg = resize_pick_thumb_with_watermark_using(path, 1000, 82, json, find_font);
    EXPECT_TRUE(jpeg) << jpeg.error().text();
    return jpeg.value_or(Bytes{});
  };
  const Bytes plain = thumbnail(path, 1000, 82, std::nullopt);
  EXPECT_EQ(with_font([] { return std::optional<Bytes>(); }), plain);
  EXPECT_EQ(with_font([] { return std::optional(Bytes(256, 0x5A)); }), plain);
  // The installed font draws the same text, which proves that the fonts above were the reason for
  // the plain result.
  EXPECT_NE(with_font(find_cjk_font), plain);
}

TEST_F(PickThumbnailTest, ThePictureLandsInItsCellOfTheThumbnail) {
  // 800 × 600 shrunk to 400 × 300: grid unit 78, the picture 78 × 39 at (8, 8).
  const std::string path =
      photo("grey.jpg", testing::tj_encode(testing::halves_image(800, 600, {128, 128, 128}, {128, 128, 128}), 0));
  // Quality 95 keeps compression loss low, so the sampled colours stay close to the drawn ones.
  const Bytes jpeg = thumbnail(path, 400, 95, thumb_json(1, 0, 100, red_picture()));
  const auto pixels = testing::tj_decode(jpeg);
  ASSERT_EQ(pixels.width, 400u);
  // The picture covers columns 8 to 85 and rows 8 to 46; these points are its centre and two
  // opposite corners, moved 4 pixels inwards because JPEG blurs colour edges.
  for (const auto& [x, y] : {std::pair{12u, 12u}, std::pair{82u, 43u}, std::pair{47u, 27u}}) {
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, x, y), {255, 0, 0}, 40)) << x << ", " << y;
  }
  // These lie in the margin, 4 pixels past the right and bottom edges, and at the thumbnail's
  // centre. Together with the points inside they pin down both place and size.
  for (const auto& [x, y] : {std::pair{3u, 3u}, std::pair{90u, 27u}, std::pair{47u, 51u}, std::pair{200u, 150u}}) {
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(pixels, x, y), {128, 128, 128}, 40)) << x << ", " << y;
  }
}

TEST_F(PickThumbnailTest, AnotherDecoderReadsTheThumbnailAs420Jpeg) {
  // Tiled white text at opacity 70 is drawn first, so the file that is checked has passed through
  // the watermark step.
  const Bytes jpeg = thumbnail(grey_photo(), 200, 82, thumb_json(0, 1, 70, ""));
  const std::string written = dir_.path("thumb.jpg");
  testing::write_bytes(written, jpeg);
  const auto view = testing::decode_with_other_decoder(written);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->format, "JPEG");
  EXPECT_EQ(view->mode, "RGB");
  EXPECT_EQ(std::pair(view->width, view->height), std::pair(200u, 150u));
  // The decoder reports 4:2:0 chroma sampling as 2.
  EXPECT_EQ(view->jpeg_sampling, 2);
}

// Covers a file that is not there and one that is no image; valid watermark settings must not hide
// either failure.
TEST_F(PickThumbnailTest, AnUnreadablePhotoIsAnError) {
  for (const std::string& path : {dir_.path("missing.jpg"), dir_.file("junk.jpg", "not an image")}) {
    const auto jpeg = resize_pick_thumb_with_watermark(path, 100, 82, thumb_json(0, 0, 100, ""));
    ASSERT_FALSE(jpeg) << path;
    // The message has to name the path, so a caller handling many photos can tell which one
    // failed.
    EXPECT_NE(jpeg.error().text().find(path), std::string::npos) << jpeg.error().text();
  }
}

TEST_F(PickThumbnailTest, BridgeFunctionTakesPathEdgeQualityAndOptionalSettings) {
  // Installed before the first bridge call of the test.
  testing::RecordingPort::instance().install();
  const std::string path = grey_photo();
  const std::string json = thumb_json(1, 0, 100, red_picture());
  // Settings are optional in the call, so both the absent and the given form have to be decoded
  // correctly.
  for (const OptText& settings : {OptText{}, OptText{json}}) {
    const Bytes reply = testing::call(bridge::FunctionId::resize_pick_thumb_with_watermark_json, path,
                                      uint32_t{120}, uint8_t{82}, settings);
    // The direct call serves as the reference, so this checks the passing of arguments and the
    // reply, not the drawing itself.
    EXPECT_EQ(testing::result_of<Bytes>(reply), thumbnail(path, 120, 82, settings)) << settings.has_value();
  }
  const std::string missing = dir_.path("missing.jpg");
  const Bytes failed = testing::call(bridge::FunctionId::resize_pick_thumb_with_watermark_json, missing,
                                     uint32_t{120}, uint8_t{82}, OptText{});
  // A failure is answered with status 1 followed by the same text that the direct call reports.
  EXPECT_EQ(failed, testing::text_message(1, resize_pick_thumb_with_watermark(missing, 120, 82, {}).error().text()));
}

}  // namespace
}  // namespace engine
