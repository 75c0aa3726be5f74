/*
 * Checks the PSD writer byte by byte: the texts of its failures, then the header, layer records,
 * channel data and extra blocks of small documents. Fixed offsets are used up to the first layer
 * record; later parts are found by searching for their signature or content. The inputs are kept
 * tiny so that expected lengths can be worked out by hand. A change to the written layout shifts
 * the offsets, so the tests must follow it.
 */
#include "ogp_psd_write/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ogp_psd {
namespace {

using PsdBytes = std::vector<uint8_t>;

// Makes a layer of transparent black whose rgba length matches its size, so a test can spoil one
// property and leave the others valid. Zero sides give the empty pixel data that group records
// use.
PsdLayerInput plain_layer(std::string name, uint32_t width, uint32_t height) {
  PsdLayerInput layer;
  layer.name = std::move(name);
  layer.width = width;
  layer.height = height;
  layer.rgba.assign(size_t{width} * height * 4, 0);
  return layer;
}

// Widened before the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int. The caller must make sure that four bytes are there.
uint32_t be32(const PsdBytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint16_t be16(const PsdBytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// The result counts from the start of the haystack even when the search begins at from, so it can
// be used directly as an offset. A miss gives npos and must be asserted before the result is used.
size_t find_bytes(const PsdBytes& haystack, const PsdBytes& needle, size_t from = 0) {
  const auto it = std::search(haystack.begin() + static_cast<ptrdiff_t>(from), haystack.end(), needle.begin(), needle.end());
  return it == haystack.end() ? std::string::npos : static_cast<size_t>(it - haystack.begin());
}

PsdBytes ascii_bytes(std::string_view text) { return PsdBytes(text.begin(), text.end()); }

// Header 26, colour mode 4, resources 4 + 28: the layer and mask section starts at 62.
constexpr size_t kLayerSectionAt = 62;

struct PsdFailureCase {
  const char* label;
  uint32_t width, height;
  std::vector<PsdLayerInput> layers;
  size_t composite_len;
  std::string error;
};

TEST(BuildLayeredPsd, ChecksInOrderWithTheirTexts) {
  PsdLayerInput short_rgba = plain_layer("脸", 2, 2);
  short_rgba.rgba.resize(15);
  PsdLayerInput bad_mask = plain_layer("Mask", 2, 2);
  bad_mask.user_mask = PsdBytes(3, 0);
  // 0x80000000 squared is 2^62, and four bytes a pixel make 2^64, which wraps to 0 in 64 bits.
  // That would match the empty rgba, so the overflow needs a check of its own before the length
  // check.
  PsdLayerInput overflow = plain_layer("huge", 0, 0);
  overflow.width = 0x80000000u;
  overflow.height = 0x80000000u;
  const std::vector<PsdFailureCase> cases{
      {"zero width", 0, 10, {plain_layer("a", 1, 1)}, 0, "画布宽高须大于 0"},
      {"too wide", 30001, 10, {plain_layer("a", 1, 1)}, 0, "画布 30001x10 超过 PSD 单边上限 30000"},
      {"no layers", 2, 2, {}, 12, "至少需要一个图层"},
      {"pixel overflow", 2, 2, {overflow}, 12, "图层像素溢出"},
      {"rgba length", 2, 2, {short_rgba}, 12, "图层「脸」rgba 长度应为 16，实际 15"},
      {"mask length", 2, 2, {bad_mask}, 12, "图层「Mask」user_mask 长度应为 4，实际 3"},
      {"composite", 2, 2, {plain_layer("a", 1, 1)}, 11, "composite_rgb 长度与画布不匹配"},
  };
  // The first two cases also have a composite of the wrong length, so they show that the canvas
  // check answers first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const PsdBytes composite(c.composite_len, 0);
    const auto psd = build_layered_psd(c.width, c.height, c.layers, composite);
    ASSERT_FALSE(psd.has_value());
    EXPECT_EQ(psd.error(), c.error);
  }
  // There are no layers here either, yet the composite length is what is reported, with a text
  // that differs from the one of build_layered_psd.
  EXPECT_EQ(write_layered_psd(2, 2, {}, PsdBytes(11, 0)).error(), "合并图 RGB 长度错误");
}

TEST(BuildLayeredPsd, TheLargestCanvasPassesTheSizeCheck) {
  // A 1 × 1 composite: the size check passes and the composite's length is what fails.
  const auto psd = build_layered_psd(30000, 30000, std::vector{plain_layer("a", 1, 1)}, PsdBytes(3, 0));
  ASSERT_FALSE(psd.has_value());
  EXPECT_EQ(psd.error(), "composite_rgb 长度与画布不匹配");
}

TEST(BuildLayeredPsd, TooManyLayersFailInsteadOfWrapping) {
  // The layer count is a signed 16-bit field, where 32768 would turn negative. Empty layers keep
  // the input small, and the composite has the right length for 1 × 1, so just the count is wrong.
  const std::vector<PsdLayerInput> layers(32768, plain_layer("a", 0, 0));
  const auto psd = build_layered_psd(1, 1, layers, PsdBytes(3, 0));
  ASSERT_FALSE(psd.has_value());
  EXPECT_EQ(psd.error(), "图层数 32768 超过 PSD 上限 32767");
}

TEST(BuildLayeredPsd, HeaderResourcesAndATwoByOneLayer) {
  PsdLayerInput layer = plain_layer("Base", 2, 1);
  layer.rgba = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  const auto psd = build_layered_psd(2, 1, std::vector{layer}, PsdBytes(6, 0));
  ASSERT_TRUE(psd.has_value()) << psd.error();
  const PsdBytes& b = *psd;
  // Signature, version 1, six reserved bytes, 3 channels, then height 1 before width 2, depth 8
  // and mode 3 for RGB.
  EXPECT_EQ(PsdBytes(b.begin(), b.begin() + 26),
            (PsdBytes{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 8, 0, 3}));
  EXPECT_EQ(be32(b, 26), 0u);
  EXPECT_EQ(be32(b, 30), 28u);
  // One resource, 0x03ED, the resolution: 00 48 00 00 is 72 in 16.16 fixed point, once for each
  // direction.
  EXPECT_EQ(PsdBytes(b.begin() + 34, b.begin() + 62),
            (PsdBytes{'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0, 0x48, 0, 0, 0, 1, 0, 1,
                      0, 0x48, 0, 0, 0, 1, 0, 1}));
  const uint32_t section = be32(b, kLayerSectionAt);
  const uint32_t info = be32(b, kLayerSectionAt + 4);
  EXPECT_EQ(info % 4, 0u);
  // The 8 bytes are the layer info's own length field and the length of an empty global mask
  // block.
  EXPECT_EQ(section, info + 8);
  EXPECT_EQ(be16(b, kLayerSectionAt + 8), 1u);  // layer count
  // A record begins with its rectangle (16 bytes) and the channel count (2), then has 6 bytes per
  // channel: a 2-byte id and a 4-byte data length. Hence the offsets 18 and 20 below.
  const size_t record = kLayerSectionAt + 10;
  EXPECT_EQ(be32(b, record), 0u);       // top
  EXPECT_EQ(be32(b, record + 8), 1u);   // bottom
  EXPECT_EQ(be32(b, record + 12), 2u);  // right
  EXPECT_EQ(be16(b, record + 16), 4u);  // channels
  const std::vector<int16_t> ids{-1, 0, 1, 2};
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(static_cast<int16_t>(be16(b, record + 18 + c * 6)), ids[c]);
    EXPECT_EQ(be32(b, record + 20 + c * 6), 7u);  // 00 01, one row count, the 3-byte packed row
  }
  // Four channel entries of 6 bytes end here. The blend part takes 12 bytes and is followed by the
  // 4-byte length of the extra data, which therefore starts at blend + 16.
  const size_t blend = record + 18 + 24;
  EXPECT_EQ(PsdBytes(b.begin() + static_cast<ptrdiff_t>(blend), b.begin() + static_cast<ptrdiff_t>(blend + 12)),
            (PsdBytes{'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 0xFF, 0, 0x08, 0}));
  // Extra data: no mask, the blending ranges, the Pascal name, then "luni".
  const size_t extra = blend + 16;
  EXPECT_EQ(be32(b, extra), 0u);
  EXPECT_EQ(be32(b, extra + 4), 40u);
  EXPECT_EQ(PsdBytes(b.begin() + static_cast<ptrdiff_t>(extra + 48), b.begin() + static_cast<ptrdiff_t>(extra + 56)),
            (PsdBytes{4, 'B', 'a', 's', 'e', 0, 0, 0}));
  // The alpha channel's data, then red's.
  const size_t alpha = find_bytes(b, PsdBytes{0, 1, 0, 3, 0x01, 0xFF, 0xFF});
  ASSERT_NE(alpha, std::string::npos);
  EXPECT_EQ(PsdBytes(b.begin() + static_cast<ptrdiff_t>(alpha + 7), b.begin() + static_cast<ptrdiff_t>(alpha + 14)),
            (PsdBytes{0, 1, 0, 3, 0x01, 0, 0}));
  // Composite: compression 1, three row counts, three packed rows.
  EXPECT_EQ(PsdBytes(b.end() - 17, b.end()),
            (PsdBytes{0, 1, 0, 3, 0, 3, 0, 3, 0x01, 0, 0, 0x01, 0, 0, 0x01, 0, 0}));
}

TEST(BuildLayeredPsd, ChineseNamesGoOnlyIntoTheUnicodeBlock) {
  const auto psd = build_layered_psd(1, 1, std::vector{plain_layer("合影", 1, 1)}, PsdBytes(3, 0));
  ASSERT_TRUE(psd.has_value());
  const size_t luni = find_bytes(*psd, ascii_bytes("8BIMluni"));
  ASSERT_NE(luni, std::string::npos);
  // The Pascal name just before the block is empty: length 0, padded to four bytes.
  EXPECT_EQ(PsdBytes(psd->begin() + static_cast<ptrdiff_t>(luni - 4), psd->begin() + static_cast<ptrdiff_t>(luni)),
            (PsdBytes{0, 0, 0, 0}));
  // Data length 12: a count of 2 UTF-16 units, the units 5408 and 5F71 in big-endian order, and
  // four zero bytes. With the 12 bytes of signature, key and length that makes 24, where the next
  // block starts.
  EXPECT_EQ(PsdBytes(psd->begin() + static_cast<ptrdiff_t>(luni + 8), psd->begin() + static_cast<ptrdiff_t>(luni + 24)),
            (PsdBytes{0, 0, 0, 12, 0, 0, 0, 2, 0x54, 0x08, 0x5F, 0x71, 0, 0, 0, 0}));
  const size_t lyid = find_bytes(*psd, ascii_bytes("8BIMlyid"));
  EXPECT_EQ(lyid, luni + 24);
  EXPECT_EQ(be32(*psd, lyid + 8), 4u);
  EXPECT_EQ(be32(*psd, lyid + 12), 1u);
}

TEST(BuildLayeredPsd, UserMasksFoldersDividersAndHiddenLayers) {
  PsdLayerInput divider = plain_layer("</Layer group>", 0, 0);
  divider.section = kPsdSectionDivider;
  PsdLayerInput masked = plain_layer("Face", 2, 2);
  masked.left = 3;
  masked.top = 1;
  masked.user_mask = PsdBytes{0, 255, 255, 0};
  masked.visible = false;
  PsdLayerInput folder = plain_layer("Group", 0, 0);
  folder.section = kPsdSectionFolder;
  const auto psd = build_layered_psd(8, 8, std::vector{divider, masked, folder}, PsdBytes(8 * 8 * 3, 9));
  ASSERT_TRUE(psd.has_value());
  const PsdBytes& b = *psd;
  EXPECT_EQ(be16(b, kLayerSectionAt + 8), 3u);
  // Records are written in input order, so the first match belongs to the divider. The second
  // search starts one byte later to get past it.
  const size_t divider_lsct = find_bytes(b, ascii_bytes("8BIMlsct"));
  ASSERT_NE(divider_lsct, std::string::npos);
  EXPECT_EQ(be32(b, divider_lsct + 8), 4u);
  EXPECT_EQ(be32(b, divider_lsct + 12), 3u);
  const size_t folder_lsct = find_bytes(b, ascii_bytes("8BIMlsct"), divider_lsct + 1);
  ASSERT_NE(folder_lsct, std::string::npos);
  // A folder's block has 12 bytes, type 1 plus a signature and the blend mode "pass", against 4
  // bytes with type 3 for the divider.
  EXPECT_EQ(be32(b, folder_lsct + 8), 12u);
  EXPECT_EQ(PsdBytes(b.begin() + static_cast<ptrdiff_t>(folder_lsct + 12), b.begin() + static_cast<ptrdiff_t>(folder_lsct + 24)),
            (PsdBytes{0, 0, 0, 1, '8', 'B', 'I', 'M', 'p', 'a', 's', 's'}));
  EXPECT_NE(find_bytes(b, ascii_bytes("8BIMpass")), std::string::npos);
  // The masked layer: five channels, the last −2, flags 0x0A, a 20-byte mask block of its rectangle.
  const size_t face = find_bytes(b, PsdBytes{0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 5, 0, 5});
  ASSERT_NE(face, std::string::npos);
  // The user mask is the fifth entry, so its id is at 18 + 4 × 6.
  EXPECT_EQ(static_cast<int16_t>(be16(b, face + 18 + 4 * 6)), -2);
  const size_t blend = face + 18 + 5 * 6;
  // 0x08 is set on visible layers too; hiding the layer adds 0x02.
  EXPECT_EQ(b[blend + 10], 0x0A);
  EXPECT_EQ(be32(b, blend + 16), 20u);
  // The mask's rectangle equals the layer's, followed by default colour 0, flags 0 and two bytes
  // of padding: 16 + 4 = 20.
  EXPECT_EQ(PsdBytes(b.begin() + static_cast<ptrdiff_t>(blend + 20), b.begin() + static_cast<ptrdiff_t>(blend + 40)),
            (PsdBytes{0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace ogp_psd
