// Collage exports from written templates and photos: slot filling, pan, flips, export scale, photo count,
// the background, the PNG as another decoder reads it, the errors and the bridge function
// exportPsdJigsawPng.
#include "psd_template/render_psd_jigsaw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "image/png_encode.h"
#include "psd_template/jigsaw_background.h"
#include "psd_template/psd_test_writer.h"
#include "psd_template/rgba_image_bytes.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/other_decoder.h"
#include "support/psd_outside_layers.h"

namespace engine {
namespace {

using bridge::PsdJigsawPhotoItem;
using Pixel = std::vector<uint8_t>;

// Same colour as the background layer and merged image of both templates, so a pixel that no photo
// covers compares equal to it.
const Pixel kBackground{50, 60, 70, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kWhite{255, 255, 255, 255};

// A 40 × 20 canvas with two opaque 10 × 10 slots at (2, 2) and (22, 2).
testing::TestPsd two_slot_template() {
  // Rectangles are given as top, left, bottom, right, so {2, 22, 12, 32} is rows 2-11 and columns
  // 22-31. Bottom and right are exclusive.
  testing::TestPsd psd;
  psd.width = 40;
  psd.height = 20;
  psd.layers.push_back(testing::solid_layer("照片1", {2, 2, 12, 12}, 0, 0, 0));
  psd.layers.push_back(testing::solid_layer("照片2", {2, 22, 12, 32}, 0, 0, 0));
  psd.layers.push_back(testing::solid_layer("背景", {0, 0, 20, 40}, 50, 60, 70));
  // The merged image is flat and does not show the black slot layers. A slot left without a photo
  // therefore appears in the background colour, not in black.
  psd.merged_rgba = testing::solid_rgba(40, 20, 50, 60, 70);
  return psd;
}

// A layer of one colour whose name psd-tools reads too (the Unicode name beside the Pascal one).
testing::TestLayer named_layer(const std::string& name, testing::TestRect bounds, const Pixel& colour) {
  testing::TestLayer layer = testing::solid_layer(name, bounds, colour[0], colour[1], colour[2]);
  layer.unicode_name = name;
  return layer;
}

const Pixel kBar{200, 200, 0, 255};

// The two-slot canvas whose right slot is "照片1 大图" though it lies lower in the stack than "照片2", with a
// bar on top of both crossing rows 8 and 9; the merged image shows what the layers draw.
testing::TestPsd barred_template() {
  // Stack order and name numbers disagree on purpose: pairing photos by stack position would swap
  // the two photos and fail the test that uses this template.
  testing::TestPsd psd;
  psd.width = 40;
  psd.height = 20;
  psd.layers.push_back(named_layer("横条", {8, 0, 10, 40}, kBar));
  psd.layers.push_back(named_layer("照片2", {2, 2, 12, 12}, {0, 0, 0, 255}));
  psd.layers.push_back(named_layer("照片1 大图", {2, 22, 12, 32}, {0, 0, 0, 255}));
  psd.layers.push_back(named_layer("背景", {0, 0, 20, 40}, kBackground));
  psd.merged_rgba = testing::solid_rgba(40, 20, 50, 60, 70);
  for (uint32_t y = 0; y < 20; ++y) {
    for (uint32_t x = 0; x < 40; ++x) {
      const bool slot = y >= 2 && y < 12 && ((x >= 2 && x < 12) || (x >= 22 && x < 32));
      // The bar is tested first because it is the top layer; inside a slot it must win over the
      // slot's black.
      const Pixel& p = y == 8 || y == 9 ? kBar : slot ? Pixel{0, 0, 0, 255} : kBackground;
      std::copy(p.begin(), p.end(), psd.merged_rgba.begin() + (size_t{y} * 40 + x) * 4);
    }
  }
  return psd;
}

// An image whose w × h pixels are painted by quadrant: top-left, top-right, bottom-left, bottom-right.
DecodedImage quadrants(uint32_t w, uint32_t h, const Pixel& tl, const Pixel& tr, const Pixel& bl, const Pixel& br) {
  // Halves use integer division, so with an odd size the right and bottom parts get the extra
  // column or row. Pixels are appended row by row, which makes the loop order the storage order.
  DecodedImage image{w, h, PixelLayout::RGBA8, std::vector<uint8_t>()};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const Pixel& p = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
      image.u8().insert(image.u8().end(), p.begin(), p.end());
    }
  }
  return image;
}

// Copies the four bytes of one pixel. The image must hold 8-bit RGBA and the coordinates must lie
// inside it, as nothing here checks them.
Pixel pixel(const DecodedImage& image, uint32_t x, uint32_t y) {
  const size_t at = (size_t{y} * image.width + x) * 4;
  return {image.u8().begin() + static_cast<ptrdiff_t>(at), image.u8().begin() + static_cast<ptrdiff_t>(at + 4)};
}

// Each test starts with its own folder holding the two-slot template and three photos, so tests
// share no files. render covers the common case of exporting and decoding in one step.
class RenderPsdJigsawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    template_path_ = folder_.write("template.psd", testing::write_psd(two_slot_template()));
    // Twice as wide as a slot, with columns 0-9 red and 10-19 green, so the visible colours tell
    // which part of the photo was kept.
    red_green_ = photo("red_green.png", quadrants(20, 10, kRed, kGreen, kRed, kGreen));
    // Exactly slot-sized: nothing is cropped or scaled, and each corner of the slot shows one
    // quadrant.
    four_ = photo("four.png", quadrants(10, 10, kRed, kGreen, kBlue, kWhite));
    blue_ = photo("blue.png", quadrants(4, 4, kBlue, kBlue, kBlue, kBlue));
  }
  std::string photo(const std::string& name, const DecodedImage& image) {
    return folder_.write(name, encode_png(image).value());
  }
  // Failures are recorded with EXPECT and answered with an empty image, because ASSERT cannot be
  // used in a function that returns a value. The default size equals the canvas, so template
  // coordinates apply to the output unchanged.
  DecodedImage render(const std::vector<PsdJigsawPhotoItem>& photos, uint32_t w = 40, uint32_t h = 20) {
    const auto png = render_psd_jigsaw(template_path_, photos, w, h);
    // The streamed error text is evaluated only when the check fails, so error() is not called on
    // a result that holds a value.
    EXPECT_TRUE(png.has_value()) << png.error().text();
    if (!png) return {};
    auto image = decode_rgba8_bytes(*png);
    EXPECT_TRUE(image.has_value()) << image.error().text();
    return image ? std::move(*image) : DecodedImage{};
  }

  testing::TempFolder folder_;
  std::string template_path_, red_green_, four_, blue_;
};

// The 20 × 10 photo already has the slot's height, so it keeps its scale and loses five columns on
// each side. Photo columns 5-9 (red) land in output columns 2-6 and 10-14 (green) in 7-11. The 4 ×
// 4 blue photo has to be enlarged to fill its slot.
TEST_F(RenderPsdJigsawTest, FillsEachSlotWithItsCroppedPhotoOverTheBackground) {
  const DecodedImage out = render({{red_green_, false, false, 0, 0}, {blue_, false, false, 0, 0}});
  ASSERT_EQ(out.width, 40u);
  ASSERT_EQ(out.height, 20u);
  const struct {
    uint32_t x, y;
    Pixel expected;
  } cases[] = {
      {2, 2, kRed},        {6, 11, kRed},  // the centred crop keeps columns 5-14 of the 20-wide photo
      {7, 2, kGreen},      {11, 11, kGreen},     {22, 2, kBlue},        {31, 11, kBlue},
      {0, 0, kBackground}, {12, 5, kBackground}, {20, 15, kBackground}, {39, 19, kBackground},
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(out, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// The wide photo has five spare columns on each side, so a pan of 50 reaches the end and shows
// columns 10-19, all green; -50 shows columns 0-9, all red. The flip cases use the slot-sized
// photo, whose four corner colours tell each flip from the others.
TEST_F(RenderPsdJigsawTest, PanAndFlipsMoveThePhotoInsideItsSlot) {
  const struct {
    const char* label;
    PsdJigsawPhotoItem item;
    Pixel top_left, top_right, bottom_left, bottom_right;  // of slot 1
  } cases[] = {
      {"pan right to the limit", {red_green_, false, false, 50, 0}, kGreen, kGreen, kGreen, kGreen},
      {"pan left to the limit", {red_green_, false, false, -50, 0}, kRed, kRed, kRed, kRed},
      {"plain", {four_, false, false, 0, 0}, kRed, kGreen, kBlue, kWhite},
      {"mirrored left to right", {four_, true, false, 0, 0}, kGreen, kRed, kWhite, kBlue},
      {"mirrored top to bottom", {four_, false, true, 0, 0}, kBlue, kWhite, kRed, kGreen},
      {"both: a half turn", {four_, true, true, 0, 0}, kWhite, kBlue, kGreen, kRed},
  };
  for (const auto& c : cases) {
    // Only one photo is passed, so slot 1 alone is filled. The four samples are its outermost
    // pixels, at 2 and 11 in both directions.
    const DecodedImage out = render({c.item});
    EXPECT_EQ(pixel(out, 2, 2), c.top_left) << c.label;
    EXPECT_EQ(pixel(out, 11, 2), c.top_right) << c.label;
    EXPECT_EQ(pixel(out, 2, 11), c.bottom_left) << c.label;
    EXPECT_EQ(pixel(out, 11, 11), c.bottom_right) << c.label;
  }
}

// The third path does not exist. Opening it would fail the export, as a missing photo for a real
// slot does, so the success of the first render shows that it was left alone.
TEST_F(RenderPsdJigsawTest, PhotosPairWithSlotsByPositionAndExtraOnesAreNeverOpened) {
  const std::string missing = (folder_.path() / "missing.png").string();
  const DecodedImage three =
      render({{blue_, false, false, 0, 0}, {blue_, false, false, 0, 0}, {missing, false, false, 0, 0}});
  EXPECT_EQ(pixel(three, 25, 5), kBlue);
  const DecodedImage one = render({{blue_, false, false, 0, 0}});
  EXPECT_EQ(pixel(one, 5, 5), kBlue);
  // With fewer photos than slots, the slot left over keeps the background.
  EXPECT_EQ(pixel(one, 25, 5), kBackground);
  const DecodedImage none = render({});
  // Without photos the export is the plain background, compared over the whole image and not just
  // at sample points.
  EXPECT_EQ(none.u8(), testing::solid_rgba(40, 20, 50, 60, 70));
}

TEST_F(RenderPsdJigsawTest, AtTwiceTheCanvasSizeTheMaskKeepsTheTemplateResolution) {
  const DecodedImage out = render({{blue_, false, false, 0, 0}}, 80, 40);
  ASSERT_EQ(out.width, 80u);
  ASSERT_EQ(out.height, 40u);
  // The slot moves to (4, 4) and doubles to 20 × 20; its 10 × 10 mask covers only the first quarter.
  EXPECT_EQ(pixel(out, 4, 4), kBlue);
  // The mask starts at 4 and is 10 wide, so 13 is the last column and row it covers. At 14 the
  // background returns, although the doubled slot reaches to 23.
  EXPECT_EQ(pixel(out, 13, 13), kBlue);
  EXPECT_EQ(pixel(out, 14, 4), kBackground);
  EXPECT_EQ(pixel(out, 4, 14), kBackground);
  EXPECT_EQ(pixel(out, 3, 3), kBackground);
}

// Reading the PNG back with the engine's decoder alone could hide a mistake shared by its encoder
// and decoder, so an independent decoder has to agree.
TEST_F(RenderPsdJigsawTest, TheWrittenPngDecodesTheSameWithAnotherDecoder) {
  const auto png =
      render_psd_jigsaw(template_path_, {{four_, false, false, 0, 0}, {blue_, false, false, 0, 0}}, 40, 20);
  ASSERT_TRUE(png.has_value()) << png.error().text();
  const auto other = testing::decode_with_other_decoder(
      folder_.write("collage.png", *png), testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(other.has_value()) << "the collage does not decode";
  EXPECT_EQ(other->format, "PNG");
  EXPECT_EQ(other->mode, "RGBA");
  EXPECT_EQ(other->width, 40u);
  EXPECT_EQ(other->height, 20u);
  // Every byte is compared, alpha included. Format, mode and size are checked first so that a
  // mismatch there is reported by itself.
  EXPECT_EQ(other->rgba, decode_rgba8_bytes(*png).value().u8());
}

// Photo 1 must land in the right-hand slot because its name carries the number 1, although "照片2"
// lies higher in the stack. The bar above both slots must still cover the photos.
TEST_F(RenderPsdJigsawTest, PhotosFillSlotsByTheNumbersInTheirNamesUnderTheLayersAboveThem) {
  const std::string barred = folder_.write("barred.psd", testing::write_psd(barred_template()));
  // A plain 8-bit RGB file as another reader sees it: the bar at the top of the stack.
  const auto outside = testing::read_psd_with_psd_tools(barred, folder_.path() / "psd_tools");
  ASSERT_TRUE(outside.has_value()) << outside.error();
  // The tree lists the bottom-most layer first, the reverse of the order in TestPsd::layers.
  EXPECT_EQ(outside->tree, "背景\n照片1 大图\n照片2\n横条\n");

  // Panning the first photo fully left makes its whole slot red, so every sample there expects one
  // colour. At the centred position the slot would be half red and half green.
  const auto png = render_psd_jigsaw(barred, {{red_green_, false, false, -50, 0}, {blue_, false, false, 0, 0}}, 40, 20);
  ASSERT_TRUE(png.has_value()) << png.error().text();
  const auto read = testing::decode_with_other_decoder(folder_.write("barred.png", *png),
                                                       testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(read.has_value()) << "the collage does not decode";
  // Wraps the other decoder's pixels so that pixel() can read them.
  const DecodedImage out{read->width, read->height, PixelLayout::RGBA8, read->rgba};
  const struct {
    uint32_t x, y;
    Pixel expected;
  } cases[] = {
      {22, 2, kRed},  {31, 11, kRed},  {26, 7, kRed},  {26, 10, kRed},  // photo 1 in "照片1 大图"
      {2, 2, kBlue},  {11, 11, kBlue}, {6, 7, kBlue},  {6, 10, kBlue},  // photo 2 in "照片2"
      {22, 8, kBar},  {31, 9, kBar},   {2, 8, kBar},   {11, 9, kBar},   // the bar stays over both photos
      {16, 8, kBar},  {0, 0, kBackground}, {16, 5, kBackground},
  };
  // Rows 7 and 10 lie right above and below the bar, so a bar that is too thick or shifted fails
  // as surely as a missing one. Column 16 lies between the slots: bar at row 8, background at row
  // 5.
  for (const auto& c : cases) EXPECT_EQ(pixel(out, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// The two failures are kept apart: first a valid template with a missing photo, then a bad
// template with no photos.
TEST_F(RenderPsdJigsawTest, FailsWithTheErrorOfTheTemplateOrThePhoto) {
  const std::string missing = (folder_.path() / "missing.png").string();
  const auto no_photo = render_psd_jigsaw(template_path_, {{missing, false, false, 0, 0}}, 40, 20);
  ASSERT_FALSE(no_photo.has_value());
  // Only the start of the message is compared, up to and including the path, so text after it may
  // vary.
  EXPECT_TRUE(no_photo.error().message.starts_with("无法打开文件 " + missing)) << no_photo.error().text();

  // The blue photo is a readable PNG, so the error is about the file's format and not about
  // opening it.
  const auto not_psd = render_psd_jigsaw(blue_, {}, 40, 20);
  ASSERT_FALSE(not_psd.has_value());
  EXPECT_EQ(not_psd.error().message, "不是有效的 PSD 文件: " + blue_);
}

// Covers the four cases of the background: no preview, a preview already at the output size, one
// that must be resized, and bytes that are not an image.
TEST(JigsawBackgroundTest, IsThePreviewAtTheOutputSizeOrWhite) {
  const auto white = jigsaw_background({}, 3, 2);
  ASSERT_TRUE(white.has_value()) << white.error().text();
  EXPECT_EQ(white->u8(), testing::solid_rgba(3, 2, 255, 255, 255));

  const std::vector<uint8_t> preview = encode_png(quadrants(4, 4, kRed, kRed, kBlue, kBlue)).value();
  const auto same = jigsaw_background(preview, 4, 4);
  ASSERT_TRUE(same.has_value()) << same.error().text();
  // At equal size every pixel must survive unchanged, so the whole buffer is compared.
  EXPECT_EQ(same->u8(), quadrants(4, 4, kRed, kRed, kBlue, kBlue).u8());
  // The output takes the requested 8 × 16 even though the preview is square. Only opposite corners
  // are sampled, as they lie far from the line where red meets blue and resizing may mix the two.
  const auto larger = jigsaw_background(preview, 8, 16);
  ASSERT_TRUE(larger.has_value()) << larger.error().text();
  EXPECT_EQ(larger->width, 8u);
  EXPECT_EQ(larger->height, 16u);
  EXPECT_EQ(pixel(*larger, 0, 0), kRed);
  EXPECT_EQ(pixel(*larger, 7, 15), kBlue);

  // Only an empty preview falls back to white; one that is present but does not decode is an error
  // with a message.
  const auto broken = jigsaw_background({1, 2, 3, 4, 5}, 4, 4);
  ASSERT_FALSE(broken.has_value());
  EXPECT_FALSE(broken.error().message.empty());
}

// The reply is compared with a direct call on the same arguments, so this test covers the passing
// of arguments and results, while the tests above cover the picture itself.
TEST(RenderPsdJigsawBridgeTest, ReturnsThePngOrTheErrorText) {
  testing::RecordingPort::instance().install();
  testing::TempFolder folder;
  const std::string path = folder.write("template.psd", testing::write_psd(two_slot_template()));
  const std::string blue = folder.write("blue.png", encode_png(quadrants(4, 4, kBlue, kBlue, kBlue, kBlue)).value());
  const std::vector<PsdJigsawPhotoItem> photos{{blue, false, true, 1.5f, -2.0f}};
  const auto reply = testing::call(bridge::FunctionId::export_psd_jigsaw_png, path, photos, uint32_t{40}, uint32_t{20});
  EXPECT_EQ(testing::result_of<std::vector<uint8_t>>(reply), render_psd_jigsaw(path, photos, 40, 20).value());

  const auto failed =
      testing::call(bridge::FunctionId::export_psd_jigsaw_png, blue, photos, uint32_t{40}, uint32_t{20});
  // A first byte of 1 marks a failed reply. It is asserted before the rest is read as error text.
  ASSERT_EQ(failed.at(0), 1);
  EXPECT_EQ(testing::text_of(failed), "不是有效的 PSD 文件: " + blue);
}

}  // namespace
}  // namespace engine
