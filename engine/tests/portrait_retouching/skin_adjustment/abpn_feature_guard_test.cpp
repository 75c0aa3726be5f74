/*
 * Checks the per-pixel guard that limits face smoothing to skin, and the smoothing pass that
 * consumes it. A synthetic parsing entry with skin and one feature box is turned into a guard,
 * which is probed at chosen places: 1 lets smoothing act and 0 keeps the pixel. The second test
 * hands a hand-made guard to apply_abpn_face, which needs it to have exactly the region's size.
 */
#include "portrait_retouching/skin_adjustment/abpn_feature_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"

namespace engine {
namespace {

constexpr uint32_t kGuardSide = 200;  // the region, at (100, 50) in the image, its face space 512 / 200 times finer

// Skin over the face space except its top rows; an eye of class `feature` (or hair) in a 40 × 20 box of
// the region about (100, 100).
FaceParsingEntry guard_parsing(uint32_t feature) {
  // One face pixel covers 200 / 512 = 0.390625 image pixels, so the 512-pixel square fills the
  // region exactly.
  const float scale = static_cast<float>(kGuardSide) / 512.0f;
  FaceParsingEntry entry;
  entry.affine = {scale, 0, 100, 0, scale, 50};
  std::vector<float> skin(512 * 512, 1.0f), part(512 * 512, 0.0f);
  for (std::size_t v = 0; v < 512; ++v) {
    for (std::size_t u = 0; u < 512; ++u) {
      // Region coordinates, without the (100, 50) offset that the affine adds, so they match the
      // guard's own columns and rows.
      const float x = static_cast<float>(u) * scale, y = static_cast<float>(v) * scale;
      if (y < 20) skin[v * 512 + u] = 0.0f;  // above the face: no class
      // The box is taken out of the skin mask as well, so no pixel belongs to two classes.
      if (x >= 80 && x < 120 && y >= 90 && y < 110) part[v * 512 + u] = 1.0f, skin[v * 512 + u] = 0.0f;
    }
  }
  entry.masks[1] = std::move(skin);
  // The feature must not be class 1, or it would replace the skin mask stored above.
  entry.masks[feature] = std::move(part);
  return entry;
}

TEST(AbpnFeatureGuard, SmoothsOnlySkinClearOfEveryFeatureAndItsRim) {
  // The box ends at y = 110 and grows to about 114, so 111 is still held back. At 118 the point is
  // 4 px past the grown edge, beyond the softening, and counts as full skin.
  struct Place {
    const char* what;
    uint32_t x, y;
    float least, most;
  };
  // Features are grown by 4 px (2 % of 200) and softened within 2 px of that.
  const std::vector<Place> places{{"the feature", 100, 100, 0.0f, 0.0f},   {"its rim", 100, 111, 0.0f, 0.02f},
                                  {"skin well away", 40, 160, 0.99f, 1.0f}, {"skin beside", 100, 118, 0.99f, 1.0f},
                                  {"no class", 40, 5, 0.0f, 0.0f}};
  // Each class is tried alone, so one missing from the guard cannot hide behind another.
  for (uint32_t feature : {2u, 4u, 5u, 11u, 12u, 13u, 17u, 18u}) {
    const FloatGrid guard = abpn_feature_guard(kGuardSide, kGuardSide, 100, 50, guard_parsing(feature));
    ASSERT_EQ(guard.rows, kGuardSide);
    ASSERT_EQ(guard.cols, kGuardSide);
    for (const Place& p : places) {
      EXPECT_GE(guard.at(p.y, p.x), p.least) << "class " << feature << ", " << p.what;
      EXPECT_LE(guard.at(p.y, p.x), p.most) << "class " << feature << ", " << p.what;
    }
  }
}

TEST(AbpnFeatureGuard, TheFacePassLeavesGuardedPixelsAndRefusesAGuardOfAnotherSize) {
  WorkingRgb region{std::vector<float>(std::size_t{kGuardSide} * kGuardSide * 3, 0.3f), kGuardSide, kGuardSide};
  // The layer is much brighter than the region, 0.9 against 0.3, so a smoothed pixel has to rise
  // visibly.
  const GrayLayer layer{{1, 1, kGuardSide, kGuardSide}, std::vector<float>(std::size_t{kGuardSide} * kGuardSide, 0.9f)};
  FloatGrid guard(kGuardSide, kGuardSide);
  for (std::size_t x = 0; x < kGuardSide; ++x) guard.at(100, x) = 1.0f;
  const auto out = apply_abpn_face(region, layer, 1.0f, guard);
  ASSERT_TRUE(out);
  // The two samples sit in the same column of neighbouring rows, 99 and 100, which shows that the
  // effect does not leak across the guard's edge. The factor 3 steps over interleaved RGB.
  const std::size_t guarded = (std::size_t{99} * kGuardSide + 100) * 3, open = (std::size_t{100} * kGuardSide + 100) * 3;
  EXPECT_NEAR(out->data[guarded], region.data[guarded], 1e-5f);
  EXPECT_GT(out->data[open], region.data[open] + 0.05f);
  // A single missing column is enough for the pass to return an error instead of an image.
  const auto refused = apply_abpn_face(region, layer, 1.0f, FloatGrid(kGuardSide, kGuardSide - 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::string("feature guard 尺寸与 ROI 不一致"));
}

}  // namespace
}  // namespace engine
