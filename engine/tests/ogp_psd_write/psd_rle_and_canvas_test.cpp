/*
 * Tests the PackBits row encoder, the channel encoder built on the same row format, and the crop
 * of a layer with a margin around it. Rows are checked first against packed bytes written by hand,
 * then against a plain byte-by-byte encoder over many generated rows. The channel test in turn
 * takes packbits_encode_row as its reference, so a fault in the row encoder should be looked for
 * in the row tests first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ogp_psd_write/canvas.h"
#include "ogp_psd_write/rle.h"
#include "ogp_psd_write/writer.h"

namespace ogp_psd {
namespace {

using PsdBytes = std::vector<uint8_t>;

struct PackBitsCase {
  const char* label;
  PsdBytes row;
  PsdBytes packed;
};

TEST(PackBitsEncodeRow, RunsOfThreeOrMoreAndLiteralsUpTo128) {
  PsdBytes equal200(200, 7);
  PsdBytes literal130;
  // No three neighbours are equal, so the whole row is literal. Bytes 127 and 128 are both 128, a
  // pair that straddles the block limit and must still not become a run.
  for (int i = 0; i < 130; ++i) literal130.push_back(static_cast<uint8_t>(i % 2 == 0 ? i : 255 - i));
  // A literal block starts with its length less one: 127 for the first 128 bytes, then 1 for the
  // last two.
  PsdBytes literal130_packed{127};
  literal130_packed.insert(literal130_packed.end(), literal130.begin(), literal130.begin() + 128);
  literal130_packed.push_back(1);
  literal130_packed.insert(literal130_packed.end(), literal130.begin() + 128, literal130.end());
  const std::vector<PackBitsCase> cases{
      {"empty", {}, {}},
      {"single", {5}, {0x00, 5}},
      {"two equal stay literal", {0xFF, 0xFF}, {0x01, 0xFF, 0xFF}},
      {"three equal", {9, 9, 9}, {0xFE, 9}},
      {"200 equal", equal200, {0x81, 7, 0xB9, 7}},
      {"literal then run", {1, 2, 3, 3, 3, 3}, {0x01, 1, 2, 0xFD, 3}},
      {"run then pair", {4, 4, 4, 5, 5}, {0xFE, 4, 0x01, 5, 5}},
      {"literal of 130", literal130, literal130_packed},
  };
  // A run starts with 257 less its length: 200 equal bytes split into 128 and 72, giving 257 − 128
  // = 0x81 and 257 − 72 = 0xB9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(packbits_encode_row(c.row), c.packed);
  }
}

// The scheme byte by byte, as the rule reads: the oracle for the word-at-a-time scans of the encoder.
PsdBytes packbits_byte_by_byte(const PsdBytes& row) {
  // True where three equal bytes start at i. The bound i + 2 keeps the look-ahead inside the row.
  const auto run_at = [&](size_t i) { return i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]; };
  PsdBytes out;
  for (size_t i = 0; i < row.size();) {
    // A block starts with 3 bytes of a run or 1 literal byte and grows to 128 at most; a literal
    // also stops where a run starts. The lengths therefore give headers 0 to 127 for literals and
    // 129 to 254 for runs, and 128 is never written.
    size_t n = run_at(i) ? 3 : 1;
    if (n == 3) {
      while (n < 128 && i + n < row.size() && row[i + n] == row[i]) ++n;
      out.insert(out.end(), {static_cast<uint8_t>(257 - n), row[i]});
    } else {
      while (n < 128 && i + n < row.size() && !run_at(i + n)) ++n;
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), row.begin() + static_cast<ptrdiff_t>(i), row.begin() + static_cast<ptrdiff_t>(i + n));
    }
    i += n;
  }
  return out;
}

TEST(PackBitsEncodeRow, RunsAnywhereInAWordPackAsByteByByte) {
  // Literal rows of every length up to 300 with one run planted at each offset near the word and block edges,
  // of lengths around the 3 and 128 limits, plus a pair of equal bytes that must stay literal.
  uint32_t state = 12345;
  // A generator with a fixed start, so each execution tests the same rows and a failure can be
  // repeated.
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (size_t length : {1, 2, 7, 8, 9, 10, 11, 17, 64, 127, 128, 129, 130, 200, 300}) {
    for (size_t at : {0, 1, 5, 6, 7, 8, 9, 15, 120, 125, 126, 127, 128, 129, 250}) {
      for (size_t run : {2, 3, 4, 9, 127, 128, 129, 131}) {
        PsdBytes row(length);
        // Even positions get odd values and odd positions even ones, so no two neighbours of the
        // filler are equal and a run can only come from the planted bytes.
        for (size_t k = 0; k < length; ++k) row[k] = static_cast<uint8_t>(k % 2 == 0 ? next() | 1 : next() & 0xFE);
        // Where the offset lies past the end, nothing is planted and the row stays literal. A
        // filler byte beside the run may happen to be 0x5A and lengthen it, which is why the
        // expected bytes come from the oracle.
        for (size_t k = at; k < std::min(length, at + run); ++k) row[k] = 0x5A;
        ASSERT_EQ(packbits_encode_row(row), packbits_byte_by_byte(row)) << length << " " << at << " " << run;
      }
    }
  }
}

TEST(EncodePsdChannel, RowCountsThenRowsInOrderOverManyRows) {
  // Enough rows that they are packed in several blocks; each row differs, some pack short and some long.
  constexpr uint32_t kWidth = 37, kHeight = 150;
  PsdBytes plane(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    // Every third row holds one value and packs to 2 bytes; in the others neighbours differ, so
    // they pack to 1 + 37 = 38 bytes.
    for (uint32_t x = 0; x < kWidth; ++x) plane[size_t{y} * kWidth + x] = static_cast<uint8_t>(y % 3 == 0 ? y : x * y);
  }
  const auto encoded = encode_psd_channel(plane, kWidth, kHeight);
  ASSERT_TRUE(encoded);
  const PsdBytes& bytes = *encoded;
  // Guards the reads of the row count table below.
  ASSERT_GE(bytes.size(), 2u + 2 * kHeight);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);  // RLE
  // Packed rows start after the 2-byte compression code and 150 two-byte counts, at byte 302.
  size_t at = 2 + 2 * size_t{kHeight};
  for (uint32_t y = 0; y < kHeight; ++y) {
    SCOPED_TRACE(y);
    const PsdBytes expected = packbits_encode_row(std::span(plane).subspan(size_t{y} * kWidth, kWidth));
    // Row counts are big-endian.
    const size_t count = size_t{bytes[2 + 2 * y]} << 8 | bytes[3 + 2 * y];
    ASSERT_EQ(count, expected.size());
    ASSERT_LE(at + count, bytes.size());
    EXPECT_EQ(PsdBytes(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + count)),
              expected);
    at += count;
  }
  // Nothing may follow the last row.
  EXPECT_EQ(at, bytes.size());
}

struct CropCase {
  uint32_t x, y, width, height;
  bool wide;
  uint32_t left, top, crop_width, crop_height;
};

// A shorter side of 80 gives a margin of 80, or 120 when wide; a side of 1000 gives 360 or 480.
// The first case is thus 500 − 80 = 420 on the left and 100 + 2 × 80 = 260 wide. Near an edge the
// margin is cut and not moved to the other side: at x = 30 the crop runs from 0 to 210.
TEST(CropLayerWithMargin, MarginFromTheShorterSideClippedToTheCanvas) {
  for (const auto& c : {CropCase{500, 400, 100, 80, false, 420, 320, 260, 240},
                        CropCase{500, 400, 100, 80, true, 380, 280, 340, 320},
                        CropCase{30, 30, 100, 80, false, 0, 0, 210, 190},
                        CropCase{3950, 2950, 100, 80, false, 3870, 2870, 130, 130},
                        CropCase{500, 400, 1000, 1000, false, 140, 40, 1720, 1720},
                        CropCase{500, 400, 1000, 1000, true, 20, 0, 1960, 1880}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height << " " << c.wide);
    const std::vector<uint8_t> rgb(size_t{c.width} * c.height * 3, 1);
    // Zero coverage is enough here, as only the rectangle is examined.
    const std::vector<float> coverage(size_t{c.width} * c.height, 0);
    const auto crop = crop_layer_with_margin(4000, 3000, c.x, c.y, c.width, c.height, rgb, coverage, c.wide);
    EXPECT_EQ(crop.left, c.left);
    EXPECT_EQ(crop.top, c.top);
    EXPECT_EQ(crop.width, c.crop_width);
    EXPECT_EQ(crop.height, c.crop_height);
  }
}

TEST(CropLayerWithMargin, CoveredPixelsOpaqueTheRestTransparent) {
  const std::vector<uint8_t> rgb{10, 20, 30, 40, 50, 60};
  const std::vector<float> coverage{0.2f, 0};
  const auto crop = crop_layer_with_margin(200, 200, 100, 100, 2, 1, rgb, coverage, false);
  // The margin is 80 on each side, so the layer's first pixel, at canvas (100, 100), lies at (80,
  // 80) in the crop.
  ASSERT_EQ(crop.left, 20u);
  ASSERT_EQ(crop.width, 162u);
  const auto at = [&](uint32_t x, uint32_t y) {
    const size_t i = (size_t{y} * crop.width + x) * 4;
    return std::vector<uint8_t>(crop.rgba.begin() + static_cast<ptrdiff_t>(i), crop.rgba.begin() + static_cast<ptrdiff_t>(i + 4));
  };
  // Coverage of 0.2 already gives alpha 255: it acts as a yes or no and does not scale the alpha.
  // The uncovered pixel loses its colour as well.
  EXPECT_EQ(at(80, 80), (std::vector<uint8_t>{10, 20, 30, 255}));
  EXPECT_EQ(at(81, 80), (std::vector<uint8_t>{0, 0, 0, 0}));
  size_t opaque = 0;
  for (size_t i = 3; i < crop.rgba.size(); i += 4) opaque += crop.rgba[i] != 0;
  EXPECT_EQ(opaque, 1u);
}

TEST(CropLayerWithMargin, AnEmptyRegionGivesATransparentCropOfAtLeastOnePixel) {
  // The region has no width and its buffers are empty, yet the crop must hold one pixel.
  const auto crop = crop_layer_with_margin(1, 1, 0, 0, 0, 5, {}, {}, false);
  EXPECT_EQ(crop.width, 1u);
  EXPECT_EQ(crop.height, 1u);
  EXPECT_EQ(crop.rgba, (std::vector<uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace ogp_psd
