// The PSD reader: header rules, the layer list, names, channel storage, the merged image and the
// compositing of chosen layers, on files written by the test writer.
#include "psd_template/psd_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "psd_template/psd_flatten.h"
#include "psd_template/psd_merged_image.h"
#include "psd_template/psd_test_writer.h"

namespace engine::psd {
namespace {

using testing::Bytes;
using testing::StoredAs;
using testing::TestLayer;
using testing::TestPsd;
using testing::TestRect;

// The box covers rows 1 to 3 and columns 2 to 5, as bottom and right are exclusive. The merged
// colour 1, 2, 3 occurs in neither layer, so a pixel of the merged image cannot be mistaken for a
// composed one. Many tests edit this document, and index 0 is its top layer.
TestPsd two_layer_psd() {
  TestPsd psd;
  psd.width = 8;
  psd.height = 6;
  psd.layers.push_back(testing::solid_layer("top", {1, 2, 4, 6}, 200, 10, 20));
  psd.layers.push_back(testing::solid_layer("bottom", {0, 0, 6, 8}, 0, 0, 255));
  psd.merged_rgba = testing::solid_rgba(8, 6, 1, 2, 3);
  return psd;
}

// The RGBA value of canvas pixel (x, y).
std::vector<uint8_t> pixel(const DecodedImage& image, uint32_t x, uint32_t y) {
  const size_t at = (size_t{y} * image.width + x) * 4;
  return {image.u8().begin() + static_cast<ptrdiff_t>(at), image.u8().begin() + static_cast<ptrdiff_t>(at + 4)};
}

// PSD numbers are big-endian, so the high byte goes first: 57 becomes 0, 57. The offset must leave
// room for two bytes, as nothing is checked.
void put_u16_at(Bytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<uint8_t>(value);
}
// Writes the high half before the low half: 30001 becomes the bytes 0, 0, 117, 49.
void put_u32_at(Bytes& bytes, size_t offset, uint32_t value) {
  put_u16_at(bytes, offset, static_cast<uint16_t>(value >> 16));
  put_u16_at(bytes, offset + 2, static_cast<uint16_t>(value));
}

// Values next to a limit are used where there is one: 0 and 57 channels around 1 to 56, and a
// width of 30001. Depth 7 is no PSD depth, while depth 1 is a real one that is refused for these
// colour modes, hence two messages. Sizes are printed as width x height, so a zero height reads
// 8x0.
TEST(PsdHeaderTest, RejectsEveryBrokenHeaderRuleWithItsOwnMessage) {
  // Header offsets: version 4, reserved 6, channels 12, height 14, width 18, depth 22, mode 24.
  const struct {
    const char* label;
    void (*edit)(Bytes&);
    const char* message;
  } cases[] = {
      {"version 2", [](Bytes& b) { put_u16_at(b, 4, 2); }, "不支持的 PSD 版本: 2（只读取版本 1）"},
      {"reserved", [](Bytes& b) { b[9] = 1; }, "PSD 文件头的保留字节不为 0"},
      {"no channel", [](Bytes& b) { put_u16_at(b, 12, 0); }, "PSD 通道数超出 1…56: 0"},
      {"57 channels", [](Bytes& b) { put_u16_at(b, 12, 57); }, "PSD 通道数超出 1…56: 57"},
      {"zero height", [](Bytes& b) { put_u32_at(b, 14, 0); }, "PSD 画布尺寸超出 1…30000: 8x0"},
      {"wide", [](Bytes& b) { put_u32_at(b, 18, 30001); }, "PSD 画布尺寸超出 1…30000: 30001x6"},
      {"depth 7", [](Bytes& b) { put_u16_at(b, 22, 7); }, "PSD 位深无效: 7"},
      {"depth 1", [](Bytes& b) { put_u16_at(b, 22, 1); }, "不支持 1 位的灰度或 RGB PSD"},
      {"CMYK", [](Bytes& b) { put_u16_at(b, 24, 4); }, "不支持的 PSD 颜色模式: 4（只读取灰度和 RGB）"},
      {"RGB, 2 channels", [](Bytes& b) { put_u16_at(b, 12, 2); }, "RGB 模式的 PSD 至少需要 3 个通道，实际 2"},
      {"signature", [](Bytes& b) { b[3] = 'X'; }, "PSD 签名不是 8BPS"},
  };
  const Bytes valid = testing::write_psd(two_layer_psd());
  // The unedited file must read without error; otherwise a failure below could not be put down to
  // the one edited field.
  ASSERT_TRUE(read_psd(valid).has_value());
  for (const auto& c : cases) {
    // Each case edits a fresh copy, so a broken field does not carry over to the next case.
    Bytes bytes = valid;
    c.edit(bytes);
    const auto document = read_psd(bytes);
    ASSERT_FALSE(document.has_value()) << c.label;
    EXPECT_EQ(document.error(), c.message) << c.label;
  }
}

// Only the top layer is changed, so the second one shows the plain values: a clipping base that is
// visible. A hidden layer stays in the list with its flag set; leaving it out is up to the
// compositing.
TEST(PsdReaderTest, ListsLayersTopMostFirstWithBoundsClippingAndVisibility) {
  TestPsd psd = two_layer_psd();
  psd.layers[0].clipped = true;
  psd.layers[0].hidden = true;
  psd.layers[0].opacity = 128;
  const Bytes bytes = testing::write_psd(psd);
  const auto document = read_psd(bytes);
  ASSERT_TRUE(document.has_value()) << document.error();
  ASSERT_EQ(document->layers.size(), 2u);
  const PsdLayer& top = document->layers[0];
  EXPECT_EQ(top.name, "top");
  // The four edges are compared as one list in the order top, left, bottom, right, the order used
  // by the test layers.
  EXPECT_EQ((std::vector<int32_t>{top.bounds.top, top.bounds.left, top.bounds.bottom, top.bounds.right}),
            (std::vector<int32_t>{1, 2, 4, 6}));
  EXPECT_FALSE(top.clipping_base);
  EXPECT_TRUE(top.hidden);
  EXPECT_EQ(top.opacity, 128);
  EXPECT_EQ(document->layers[1].name, "bottom");
  EXPECT_TRUE(document->layers[1].clipping_base);
  EXPECT_FALSE(document->layers[1].hidden);
  EXPECT_EQ(document->header.width, 8u);
  EXPECT_EQ(document->header.height, 6u);
  EXPECT_TRUE(document->merged_has_transparency);
}

// The top layer has both names and the Unicode one wins; the bottom layer has only the Pascal
// name, whose bytes are taken as Latin-1 and returned as UTF-8. The emoji needs two UTF-16 units,
// so it also checks that surrogate pairs are joined.
TEST(PsdReaderTest, NamesComeFromTheUnicodeBlockWhenPresentAndGroupMarkersAreLeftOut) {
  TestPsd psd = two_layer_psd();
  psd.layers[0].name = "photo";
  psd.layers[0].unicode_name = "照片1 😀";
  TestLayer folder = testing::solid_layer("folder", {0, 0, 0, 0}, 0, 0, 0);
  folder.section_divider = 1;
  TestLayer end_marker = testing::solid_layer("</Layer group>", {0, 0, 0, 0}, 0, 0, 0);
  end_marker.section_divider = 3;
  // The names of layer 0 are set before this insertion, because afterwards index 0 is the folder.
  // The stack becomes folder, top, end marker, bottom, and the last element is still the bottom
  // layer when its name is changed. Both markers must vanish from the result, which leaves two
  // layers.
  psd.layers.insert(psd.layers.begin(), folder);
  psd.layers.insert(psd.layers.end() - 1, end_marker);
  psd.layers.back().name = "caf\xE9";  // a Latin-1 byte in the Pascal name
  const Bytes bytes = testing::write_psd(psd);
  const auto document = read_psd(bytes);
  ASSERT_TRUE(document.has_value()) << document.error();
  ASSERT_EQ(document->layers.size(), 2u);
  EXPECT_EQ(document->layers[0].name, "照片1 😀");
  EXPECT_EQ(document->layers[1].name, "café");
}

TEST(PsdReaderTest, RawAndRleChannelsAt8And16BitsDecodeToTheSamePixels) {
  TestPsd psd;
  psd.width = 5;
  psd.height = 4;
  TestLayer layer = testing::solid_layer("pattern", {0, 0, 4, 5}, 0, 0, 0);
  // The pattern gives neighbouring bytes different values, so swapped channels or shifted rows
  // show up. The remainder is at most 250 and alpha bytes get 1 added, so nothing overflows a byte
  // and no alpha is 0. The first pixel, for example, is 0, 37, 74, 112.
  for (size_t i = 0; i < layer.rgba.size(); ++i) layer.rgba[i] = static_cast<uint8_t>((i * 37) % 251 + (i % 4 == 3));
  psd.layers.push_back(layer);
  psd.merged_rgba = layer.rgba;
  // The same 8-bit pixels are expected from all four combinations, so a 16-bit sample has to come
  // back to exactly the 8-bit value it was written from.
  for (const uint16_t depth : {uint16_t{8}, uint16_t{16}}) {
    for (const StoredAs how : {StoredAs::Raw, StoredAs::Rle}) {
      psd.depth = depth;
      psd.layers[0].stored_as = how;
      psd.merged_stored_as = how;
      const Bytes bytes = testing::write_psd(psd);
      const auto document = read_psd(bytes);
      ASSERT_TRUE(document.has_value()) << document.error();
      const auto merged = read_merged_image(*document);
      ASSERT_TRUE(merged.has_value()) << merged.error();
      EXPECT_EQ(merged->u8(), layer.rgba) << "depth " << depth << " stored " << static_cast<int>(how);
      // One layer flattened over transparency keeps its alpha, and its colours wherever it paints.
      const auto flat = flatten_layers(*document, {0});
      ASSERT_TRUE(flat.has_value()) << flat.error();
      // The comparison is exact even for partly transparent pixels, so the compositing must not
      // round colours through an 8-bit product with alpha.
      for (size_t i = 0; i < layer.rgba.size(); i += 4) {
        EXPECT_EQ(flat->u8()[i + 3], layer.rgba[i + 3]) << "alpha at " << i / 4;
        if (layer.rgba[i + 3] != 0) {
          EXPECT_EQ(flat->u8()[i], layer.rgba[i]) << "red at " << i / 4;
        }
      }
    }
  }
}

// Flattening as well as listing shows that the channel data is found there too, not just the layer
// records. Pixel (3, 2) lies in the top box and (0, 0) outside it, so each layer supplies one of
// the colours.
TEST(PsdReaderTest, ReadsTheLayersThatDeepFilesKeepInATaggedBlock) {
  TestPsd psd = two_layer_psd();
  psd.depth = 16;
  psd.layers_in_tagged_block = true;
  const Bytes bytes = testing::write_psd(psd);
  const auto document = read_psd(bytes);
  ASSERT_TRUE(document.has_value()) << document.error();
  ASSERT_EQ(document->layers.size(), 2u);
  EXPECT_EQ(document->layers[0].name, "top");
  EXPECT_EQ(document->layers[1].name, "bottom");
  const auto flat = flatten_layers(*document, {0, 1});
  ASSERT_TRUE(flat.has_value()) << flat.error();
  EXPECT_EQ(pixel(*flat, 3, 2), (std::vector<uint8_t>{200, 10, 20, 255}));
  EXPECT_EQ(pixel(*flat, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(PsdReaderTest, MergedImageWithoutTransparencyIsOpaqueAndZipIsRefused) {
  TestPsd psd = two_layer_psd();
  psd.merged_transparency = false;
  // The pixels are given alpha 0, so an alpha of 255 in the result can only come from the rule
  // that an image without transparency is opaque.
  psd.merged_rgba = testing::solid_rgba(8, 6, 9, 8, 7, 0);
  Bytes bytes = testing::write_psd(psd);
  auto document = read_psd(bytes);
  ASSERT_TRUE(document.has_value()) << document.error();
  const auto merged = read_merged_image(*document);
  ASSERT_TRUE(merged.has_value()) << merged.error();
  EXPECT_EQ(pixel(*merged, 7, 5), (std::vector<uint8_t>{9, 8, 7, 255}));

  psd.merged_stored_as = StoredAs::Zip;
  bytes = testing::write_psd(psd);
  document = read_psd(bytes);
  // The document itself still reads, because the compression of the merged image is judged only
  // when read_merged_image is called.
  ASSERT_TRUE(document.has_value()) << document.error();
  const auto zip = read_merged_image(*document);
  ASSERT_FALSE(zip.has_value());
  EXPECT_EQ(zip.error(), "PSD 通道数据使用了不支持的压缩方式: ZIP");
}

// The chosen indices run from the top of the stack, while painting goes from the bottom up. At
// opacity 128 over blue, the red is 200 * 128 / 255 = 100 and the blue 20 * 128 / 255 + 255 * 127
// / 255 = 137. Alone over transparency the colour stays 200, 10, 20 and only alpha falls to 128.
TEST(PsdFlattenTest, PaintsChosenLayersBottomToTopWithOpacityMasksAndVisibility) {
  TestPsd psd = two_layer_psd();  // top: red box at rows 1-3, columns 2-5 over a blue canvas
  const struct {
    const char* label;
    void (*edit)(TestPsd&);
    std::vector<size_t> chosen;
    uint32_t x, y;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"top over bottom", [](TestPsd&) {}, {0, 1}, 3, 2, {200, 10, 20, 255}},
      {"outside the top layer", [](TestPsd&) {}, {0, 1}, 0, 0, {0, 0, 255, 255}},
      {"only the top layer", [](TestPsd&) {}, {0}, 0, 0, {0, 0, 0, 0}},
      {"hidden top", [](TestPsd& p) { p.layers[0].hidden = true; }, {0, 1}, 3, 2, {0, 0, 255, 255}},
      {"half opacity alone", [](TestPsd& p) { p.layers[0].opacity = 128; }, {0}, 3, 2, {200, 10, 20, 128}},
      {"half opacity over blue", [](TestPsd& p) { p.layers[0].opacity = 128; }, {0, 1}, 3, 2, {100, 5, 137, 255}},
      {"mask hides its pixel",
       [](TestPsd& p) {
         // The mask rectangle is a single pixel, row 2 and column 3, which is the canvas point (3,
         // 2) tested here. Its value 0 hides the layer there, although the default is 255.
         p.layers[0].mask = testing::TestMask{{2, 3, 3, 4}, 255, false, {0}};
       },
       {0},
       3,
       2,
       {0, 0, 0, 0}},
      {"mask default 255 elsewhere",
       [](TestPsd& p) {
         // Point (4, 1) is inside the layer but outside the mask rectangle, so the default 255
         // applies and the layer shows.
         p.layers[0].mask = testing::TestMask{{2, 3, 3, 4}, 255, false, {0}};
       },
       {0},
       4,
       1,
       {200, 10, 20, 255}},
      {"mask default 0 elsewhere",
       [](TestPsd& p) {
         // The reverse of the case before: with default 0 the layer disappears wherever the mask
         // rectangle does not reach.
         p.layers[0].mask = testing::TestMask{{2, 3, 3, 4}, 0, false, {255}};
       },
       {0},
       4,
       1,
       {0, 0, 0, 0}},
      {"mask value inside",
       [](TestPsd& p) {
         p.layers[0].mask = testing::TestMask{{2, 3, 3, 4}, 0, false, {255}};
       },
       {0},
       3,
       2,
       {200, 10, 20, 255}},
      {"disabled mask",
       [](TestPsd& p) {
         // Both the default and the stored value are 0, so the pixel can only show if the disabled
         // mask is ignored as a whole.
         p.layers[0].mask = testing::TestMask{{2, 3, 3, 4}, 0, true, {0}};
       },
       {0},
       3,
       2,
       {200, 10, 20, 255}},
  };
  for (const auto& c : cases) {
    TestPsd edited = psd;
    c.edit(edited);
    const Bytes bytes = testing::write_psd(edited);
    const auto document = read_psd(bytes);
    ASSERT_TRUE(document.has_value()) << c.label << ": " << document.error();
    const auto flat = flatten_layers(*document, c.chosen);
    ASSERT_TRUE(flat.has_value()) << c.label << ": " << flat.error();
    EXPECT_EQ(pixel(*flat, c.x, c.y), c.expected) << c.label;
  }
}

// The green fill covers the whole canvas and its base only columns 2 to 4. With both chosen, (3,
// 1) is green because the fill lies over the base, and (7, 1) stays empty because the base has no
// alpha there.
TEST(PsdFlattenTest, AClippedLayerShowsOnlyWhereItsBaseIsWhenTheBaseIsChosen) {
  TestPsd psd;
  psd.width = 10;
  psd.height = 4;
  TestLayer clipped = testing::solid_layer("fill", {0, 0, 4, 10}, 0, 255, 0);
  clipped.clipped = true;
  psd.layers.push_back(clipped);
  psd.layers.push_back(testing::solid_layer("shape", {0, 2, 4, 5}, 255, 0, 0));
  psd.merged_rgba = testing::solid_rgba(10, 4, 0, 0, 0);
  const Bytes bytes = testing::write_psd(psd);
  const auto document = read_psd(bytes);
  ASSERT_TRUE(document.has_value()) << document.error();

  const auto both = flatten_layers(*document, {0, 1});
  ASSERT_TRUE(both.has_value()) << both.error();
  EXPECT_EQ(pixel(*both, 3, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(*both, 7, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Without its base the clipped layer paints as an ordinary layer.
  const auto alone = flatten_layers(*document, {0});
  ASSERT_TRUE(alone.has_value()) << alone.error();
  EXPECT_EQ(pixel(*alone, 7, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace engine::psd
