/*
 * Pins how a selection rectangle becomes an RGBA mask, opaque black with the selection
 * transparent, and how that mask is resized. The scaling test builds its inputs with
 * selection_mask, so a failure there can start in either function. Results are compared mainly as
 * alpha values, which alphas() pulls out in row order.
 */
#include "ogp_ai_repaint/ai_upload_mask.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

std::vector<uint8_t> alphas(const RgbaMask& mask) {
  std::vector<uint8_t> out;
  for (size_t i = 3; i < mask.pixels.size(); i += 4) out.push_back(mask.pixels[i]);
  return out;
}

TEST(SelectionMask, OpaqueBlackWithTheClippedSelectionTransparent) {
  // The selection covers columns 2 to 6 of row 1. Clipped to width 4 it keeps columns 2 and 3,
  // which are alpha indexes 1 × 4 + 2 = 6 and 7.
  const RgbaMask mask = selection_mask(4, 3, 2, 1, 5, 1);
  EXPECT_EQ(alphas(mask), (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255}));
  for (size_t i = 0; i < mask.pixels.size(); i += 4) {
    EXPECT_EQ(mask.pixels[i] | mask.pixels[i + 1] | mask.pixels[i + 2], 0);
  }
  // A selection wholly to the right of the mask clears nothing.
  EXPECT_EQ(alphas(selection_mask(2, 2, 5, 0, 1, 1)), std::vector<uint8_t>(4, 255));
}

struct MaskScaleCase {
  const char* what;
  uint32_t width, height;
  std::vector<uint8_t> expected;
};

TEST(ScaleMaskTo, BlocksForACommonFactorElseNearestThenEdges) {
  // A 2 × 1 mask: left opaque, right transparent.
  const RgbaMask mask = selection_mask(2, 1, 1, 0, 1, 1);
  for (const auto& c : {
           MaskScaleCase{"factor 2", 4, 2, {255, 255, 0, 0, 255, 255, 0, 0}},
           // Fitted to 4 × 2 (the factor 2 of the height), the last column repeated to 5.
           MaskScaleCase{"nearest then the last column", 5, 2, {255, 255, 0, 0, 0, 255, 255, 0, 0, 0}},
           MaskScaleCase{"nearest then the last row", 2, 3, {255, 0, 255, 0, 255, 0}},
           MaskScaleCase{"reduced", 1, 1, {0}},
       }) {
    SCOPED_TRACE(c.what);
    const RgbaMask scaled = scale_mask_to(mask, c.width, c.height);
    EXPECT_EQ(scaled.width, c.width);
    EXPECT_EQ(scaled.height, c.height);
    EXPECT_EQ(alphas(scaled), c.expected);
  }
  // 3 × 1 to 5 × 2: no common factor; nearest straight to 5 × 2 (1.67 rounded), centres mapped back.
  const RgbaMask odd = scale_mask_to(selection_mask(3, 1, 2, 0, 1, 1), 5, 2);
  // Target column centres fall at 0.3, 0.9, 1.5, 2.1 and 2.7 in the source, so columns 0, 0, 1, 2,
  // 2 are read and only the last two are transparent.
  EXPECT_EQ(alphas(odd), (std::vector<uint8_t>{255, 255, 255, 0, 0, 255, 255, 255, 0, 0}));
}

}  // namespace
}  // namespace engine
