// Reading collage templates from files: slots, their rectangles and masks, the preview, the errors, and
// the bridge function parsePsdTemplate.
#include "psd_template/parse_psd_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "psd_template/psd_template_fixtures.h"
#include "psd_template/psd_test_writer.h"
#include "psd_template/rgba_image_bytes.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "support/other_decoder.h"

namespace engine {
namespace {

using bridge::PsdTemplateParseResult;
using testing::Bytes;
using testing::TestLayer;
using testing::TestPsd;

// A decoding failure is recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value. The caller then goes on with an empty image, so it has to assert the expected
// size before it indexes pixels.
DecodedImage decoded(const std::vector<uint8_t>& png) {
  auto image = decode_rgba8_bytes(png);
  EXPECT_TRUE(image.has_value()) << image.error().text();
  return image ? std::move(*image) : DecodedImage{};
}

// Pixels are four bytes each, row by row, and alpha is the fourth. There is no range check, so x
// and y must lie inside the image; widening y first keeps the product out of 32-bit arithmetic.
uint8_t alpha_at(const DecodedImage& image, uint32_t x, uint32_t y) {
  return image.u8()[(size_t{y} * image.width + x) * 4 + 3];
}

// The part of a slot that can be compared in one go: name and rectangle, in the order left, top,
// width, height. The test layers give their bounds as top, left, bottom, right, so the numbers
// swap places between input and expectation. Index, mask and cover are left out and checked apart.
struct SlotView {
  std::string name;
  float left, top, width, height;
  bool operator==(const SlotView&) const = default;
};
std::vector<SlotView> slot_views(const PsdTemplateParseResult& result) {
  std::vector<SlotView> views;
  for (const auto& slot : result.slots) views.push_back({slot.name, slot.left, slot.top, slot.width, slot.height});
  return views;
}

// A template of transparent-background slot layers over an opaque background, the merged image plain grey.
TestPsd slots_template(std::vector<TestLayer> slots, uint32_t width = 100, uint32_t height = 60) {
  TestPsd psd;
  psd.width = width;
  psd.height = height;
  psd.layers = std::move(slots);
  // Layers are listed from the top of the stack, so the background must come last to lie under all
  // the slots. Its name lacks 照片, which keeps it from becoming a slot itself.
  psd.layers.push_back(
      testing::solid_layer("背景", {0, 0, static_cast<int32_t>(height), static_cast<int32_t>(width)}, 200, 200, 200));
  psd.merged_rgba = testing::solid_rgba(width, height, 200, 200, 200);
  return psd;
}

// Gives each test its own folder. The file name in write is fixed, so a test that writes several
// templates has to parse one before it writes the next.
class ParsePsdTemplateTest : public ::testing::Test {
 protected:
  std::string write(const TestPsd& psd) { return folder_.write("template.psd", testing::write_psd(psd)); }
  testing::TempFolder folder_;
};

// The circle has its centre at (300, 200) and radius 100, and both end points are painted: columns
// 200 to 400 make a width of 201, rows 100 to 300 a height of 201. The layer's own bounds, 300 by
// 300, are larger and must not show up in the rectangle.
TEST_F(ParsePsdTemplateTest, ACircleSlotGetsItsBoundingBoxAndAMaskOfItsShape) {
  const auto result = parse_psd_template(write(testing::circle_slot_template()));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ(result->canvas_width, 600u);
  EXPECT_EQ(result->canvas_height, 400u);
  ASSERT_EQ(slot_views(*result), (std::vector<SlotView>{{"照片", 200, 100, 201, 201}}));
  EXPECT_EQ(result->slots[0].index, 0u);

  // Mask coordinates start at the slot's corner, so mask pixel (100, 100) is canvas pixel (300,
  // 200). The mask corners lie about 141 pixels from the centre, outside the radius of 100.
  const DecodedImage mask = decoded(result->slots[0].mask_png);
  ASSERT_EQ(mask.width, 201u);
  ASSERT_EQ(mask.height, 201u);
  EXPECT_EQ(alpha_at(mask, 100, 100), 255);  // centre
  EXPECT_EQ(alpha_at(mask, 0, 100), 255);    // leftmost point of the circle
  for (const auto& [x, y] : {std::pair{0u, 0u}, {200u, 0u}, {0u, 200u}, {200u, 200u}}) {
    EXPECT_EQ(alpha_at(mask, x, y), 0) << "corner " << x << "," << y;
  }
  // The first pixel is a corner with alpha 0, and its colour still has to be white: the shape is
  // held in alpha alone.
  EXPECT_EQ((std::vector<uint8_t>(mask.u8().begin(), mask.u8().begin() + 3)), (std::vector<uint8_t>{255, 255, 255}));
}

// Comparing with the merged image byte for byte shows that the preview is taken from the file and
// not composed again from the layers. The second decoder guards against an encoder and a decoder
// of our own that agree on the same mistake.
TEST_F(ParsePsdTemplateTest, ThePreviewIsTheStoredMergedImageAndDecodesWithAnotherDecoder) {
  const TestPsd psd = testing::circle_slot_template();
  const auto result = parse_psd_template(write(psd));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ(decoded(result->preview_png).u8(), psd.merged_rgba);

  const auto preview = testing::decode_with_other_decoder(
      folder_.write("preview.png", result->preview_png), testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(preview.has_value()) << "the preview does not decode";
  EXPECT_EQ(preview->format, "PNG");
  EXPECT_EQ(preview->mode, "RGBA");
  EXPECT_EQ(preview->rgba, psd.merged_rgba);
  const auto mask = testing::decode_with_other_decoder(
      folder_.write("mask.png", result->slots[0].mask_png), testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(mask.has_value()) << "the mask does not decode";
  EXPECT_EQ(mask->mode, "RGBA");
  // Both decoders must see the same mask, including the colour of fully transparent pixels.
  EXPECT_EQ(mask->rgba, decoded(result->slots[0].mask_png).u8());
}

// The numbers are compared as numbers, so 10 follows 2, and the full-width digit ２ counts as 2.
// The two slots without a number come last in stack order, 照片A before 我的照片框, and the layer called
// photo is no slot at all.
TEST_F(ParsePsdTemplateTest, SlotsComeInTheOrderOfTheNumbersInTheirNamesThenFromTheTopOfTheStack) {
  const auto result = parse_psd_template(write(slots_template({
      testing::solid_layer("照片A", {5, 60, 25, 90}, 1, 1, 1),
      testing::solid_layer("photo", {0, 0, 10, 10}, 1, 1, 1),
      testing::solid_layer("照片10", {40, 60, 50, 70}, 1, 1, 1),
      testing::solid_layer("我的照片框", {30, 5, 50, 30}, 1, 1, 1),
      testing::solid_layer("照片２ 小图", {40, 80, 50, 90}, 1, 1, 1),
      testing::solid_layer("照片1 大图", {5, 5, 25, 30}, 1, 1, 1),
  })));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ(slot_views(*result), (std::vector<SlotView>{{"照片1 大图", 5, 5, 25, 20},
                                                        {"照片２ 小图", 80, 40, 10, 10},
                                                        {"照片10", 60, 40, 10, 10},
                                                        {"照片A", 60, 5, 30, 20},
                                                        {"我的照片框", 5, 30, 25, 20}}));
  // The index is the position after sorting, not the place of the layer in the stack.
  for (uint32_t i = 0; i < result->slots.size(); ++i) EXPECT_EQ(result->slots[i].index, i);
}

// Sorting by number puts 照片1, 照片2 and 照片3 at slots 0, 1 and 2, although 照片2 is the top layer of
// the file. 照片3 lies under both the bar and 照片1, and its cover must show the bar only.
TEST_F(ParsePsdTemplateTest, ASlotCarriesTheLayersAboveItInsideItsRectangleAsItsCover) {
  // The bar over the left slot crosses its rows 2-3; the right slot lies above the bar, so nothing covers it;
  // the other slot's layer never counts as a cover.
  const auto result = parse_psd_template(write(slots_template({
      testing::solid_layer("照片2", {0, 30, 10, 40}, 1, 1, 1),
      testing::solid_layer("横条", {2, 0, 4, 25}, 9, 8, 7, 128),
      testing::solid_layer("照片1", {0, 0, 10, 10}, 1, 1, 1),
      testing::solid_layer("照片3", {0, 3, 10, 8}, 1, 1, 1),
  })));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  ASSERT_EQ(result->slots.size(), 3u);
  // An empty byte vector, not a transparent PNG, stands for a slot without a cover.
  EXPECT_TRUE(result->slots[1].cover_png.empty()) << "nothing lies over 照片2";
  for (const size_t s : {size_t{0}, size_t{2}}) {
    const auto& slot = result->slots[s];
    const DecodedImage cover = decoded(slot.cover_png);
    ASSERT_EQ(cover.width, static_cast<uint32_t>(slot.width)) << slot.name;
    ASSERT_EQ(cover.height, static_cast<uint32_t>(slot.height)) << slot.name;
    // Both slots start at canvas row 0, so cover rows equal canvas rows. Only the leftmost pixel
    // of a row is compared, which is enough because the bar spans the full width of both slots.
    // Rows without the bar must be zero in all four bytes.
    for (uint32_t y = 0; y < cover.height; ++y) {
      const std::vector<uint8_t> expected =
          y == 2 || y == 3 ? std::vector<uint8_t>{9, 8, 7, 128} : std::vector<uint8_t>{0, 0, 0, 0};
      const size_t at = size_t{y} * cover.width * 4;
      EXPECT_EQ(std::vector<uint8_t>(cover.u8().begin() + at, cover.u8().begin() + at + 4), expected)
          << slot.name << " row " << y;
    }
  }
}

// With nothing painted the rectangle comes from the layer bounds, and width and height are one
// larger than the difference of the edges: 90 - (-10) + 1 = 101 and 55 - 5 + 1 = 51. A negative
// left becomes 0 without shortening the width, and a right edge past the 100-pixel canvas is not
// cut: 130 - 70 + 1 = 61.
TEST_F(ParsePsdTemplateTest, ATransparentSlotTakesItsBoundsWithAClearWhiteMask) {
  const struct {
    const char* label;
    testing::TestRect bounds;  // top, left, bottom, right
    SlotView expected;
  } cases[] = {
      {"left of the canvas", {5, -10, 55, 90}, {"照片", 0, 5, 101, 51}},
      {"past the right edge", {10, 70, 20, 130}, {"照片", 70, 10, 61, 11}},
  };
  for (const auto& c : cases) {
    // Alpha 0 in every pixel is what forces the fall-back to the bounds; the colour 9, 9, 9 must
    // not reach the mask.
    TestLayer clear = testing::solid_layer("照片", c.bounds, 9, 9, 9, 0);
    const auto result = parse_psd_template(write(slots_template({clear})));
    ASSERT_TRUE(result.has_value()) << c.label << ": " << result.error().text();
    ASSERT_EQ(slot_views(*result), std::vector<SlotView>{c.expected}) << c.label;
    const DecodedImage mask = decoded(result->slots[0].mask_png);
    ASSERT_EQ(mask.width, static_cast<uint32_t>(c.expected.width)) << c.label;
    ASSERT_EQ(mask.height, static_cast<uint32_t>(c.expected.height)) << c.label;
    // The mask has the size of the rectangle even where that reaches past the canvas, and it stays
    // white with alpha 0 throughout.
    const std::vector<uint8_t> clear_white = testing::solid_rgba(mask.width, mask.height, 255, 255, 255, 0);
    EXPECT_EQ(mask.u8(), clear_white) << c.label;
  }
}

TEST_F(ParsePsdTemplateTest, AClippedSlotIsShapedByTheLayersOfItsSet) {
  // The slot fill is clipped into the shape below it; their set runs from the nearest base above (the
  // title) down through the slot, so the rectangle covers the title and the slot fill, not the shape.
  TestLayer title = testing::solid_layer("标题", {0, 0, 5, 20}, 1, 2, 3);
  TestLayer fill = testing::solid_layer("照片", {10, 10, 40, 40}, 4, 5, 6);
  // A clipped layer has its base below it, which here is the next layer in the list, the shape.
  // That base is outside the slot's set, so the fill paints unclipped to row and column 40;
  // clipped to the circle, it would end after column 35.
  fill.clipped = true;
  TestLayer shape = testing::circle_layer("形状", {10, 10, 40, 40}, 25, 25, 10, 7, 8, 9);
  const auto result = parse_psd_template(write(slots_template({title, fill, shape})));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ(slot_views(*result), (std::vector<SlotView>{{"照片", 0, 0, 40, 40}}));

  // Clipped layers below a slot base belong to its set; their own base is not in the set, so they paint
  // as ordinary layers and widen the rectangle.
  TestLayer slot = testing::circle_layer("照片", {10, 10, 40, 40}, 25, 25, 10, 7, 8, 9);
  TestLayer border = testing::solid_layer("边框", {0, 0, 60, 100}, 4, 5, 6);
  border.clipped = true;
  const auto framed = parse_psd_template(write(slots_template({slot, border})));
  ASSERT_TRUE(framed.has_value()) << framed.error().text();
  EXPECT_EQ(slot_views(*framed), (std::vector<SlotView>{{"照片", 0, 0, 100, 60}}));
}

// Having no slots is not an error: the list is empty and the preview is still produced.
TEST_F(ParsePsdTemplateTest, ATemplateWithoutSlotsIsValid) {
  const auto result = parse_psd_template(write(slots_template({testing::solid_layer("photo", {0, 0, 5, 5}, 1, 1, 1)})));
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_TRUE(result->slots.empty());
  EXPECT_FALSE(result->preview_png.empty());
}

// A JPEG and a file too short for the signature get the same message, which carries the path; the
// version and compression messages do not. The ZIP case changes only the merged image, so that
// image alone is enough to make the parse fail.
TEST_F(ParsePsdTemplateTest, FilesThatAreNoTemplateFailWithTheirOwnMessages) {
  TestPsd version_two = testing::circle_slot_template();
  version_two.version = 2;
  TestPsd zip_merged = testing::circle_slot_template();
  zip_merged.merged_stored_as = testing::StoredAs::Zip;
  const std::string jpeg = folder_.write("photo.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 1, 2, 3), 0));
  const std::string short_file = folder_.write("short.psd", Bytes{'8', 'B', 'P'});
  const std::string psb = folder_.write("version2.psd", testing::write_psd(version_two));
  const std::string zip = folder_.write("zip.psd", testing::write_psd(zip_merged));
  const std::string missing = (folder_.path() / "missing.psd").string();
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {jpeg, "不是有效的 PSD 文件: " + jpeg},
      {short_file, "不是有效的 PSD 文件: " + short_file},
      {psb, "不支持的 PSD 版本: 2（只读取版本 1）"},
      {zip, "PSD 通道数据使用了不支持的压缩方式: ZIP"},
  };
  for (const auto& c : cases) {
    const auto result = parse_psd_template(c.path);
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(result.error().message, c.message);
  }
  const auto absent = parse_psd_template(missing);
  ASSERT_FALSE(absent.has_value());
  // Only the start of the message is fixed here; what follows the path is left open.
  EXPECT_TRUE(absent.error().message.starts_with("无法打开文件 " + missing)) << absent.error().text();
}

// Adds the recording port, installed before each test, to the folder and write helper of the base
// fixture.
class ParsePsdTemplateBridgeTest : public ParsePsdTemplateTest {
 protected:
  void SetUp() override { testing::RecordingPort::instance().install(); }
};

TEST_F(ParsePsdTemplateBridgeTest, ReturnsTheRecordOrTheErrorText) {
  const std::string path = write(testing::circle_slot_template());
  const auto reply = testing::call(bridge::FunctionId::parse_psd_template, path);
  const auto result = testing::result_of<PsdTemplateParseResult>(reply);
  // The direct call on the same file supplies the expected record, so the comparison covers the
  // PNG bytes as well and relies on two parses giving identical output.
  EXPECT_EQ(result, parse_psd_template(path).value());

  const std::string jpeg = folder_.write("photo.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 1, 2, 3), 0));
  const auto failed = testing::call(bridge::FunctionId::parse_psd_template, jpeg);
  // A first byte of 1 marks a failed reply, and its text must be the plain parser message with
  // nothing added.
  ASSERT_EQ(failed.at(0), 1);
  EXPECT_EQ(testing::text_of(failed), "不是有效的 PSD 文件: " + jpeg);
}

}  // namespace
}  // namespace engine
