/*
 * Checks geometric measurements on landmark chains and masks: contour normals, principal axis,
 * extent and arch profile along an axis, and a rotated Gaussian map. Inputs are simple shapes
 * whose results can be worked out by hand, and degenerate ones show the fallbacks. Principal-axis
 * centres are in pixel indices, whereas extents and Gaussian maps work at pixel centres, half a
 * pixel further on.
 */
#include "portrait_retouching/face_reshaping/face_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// Chain 0 … 16 along the x axis at x = 10 k.
std::vector<WarpPoint> straight_chain_landmarks() {
  std::vector<WarpPoint> lm(106);
  for (std::size_t k = 0; k < 17; ++k) lm[k] = {10.0f * static_cast<float>(k), 0.0f};
  return lm;
}

constexpr LandmarkChain kStraightChain{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(FaceGeometry, ContourNormalPointsToTheReferenceSide) {
  const auto lm = straight_chain_landmarks();
  struct Case {
    uint8_t k;
    WarpPoint reference;
    WarpPoint normal;
  };
  // A line has two normals and the reference point picks the side: point 5 gives (0, 1) or (0,
  // −1). Points 0 and 16 cover the chain ends, where one neighbour is absent.
  for (const Case c : {Case{5, {50.0f, 10.0f}, {0.0f, 1.0f}}, Case{5, {50.0f, -10.0f}, {0.0f, -1.0f}},
                       Case{0, {0.0f, 3.0f}, {0.0f, 1.0f}}, Case{16, {160.0f, -3.0f}, {0.0f, -1.0f}}}) {
    const WarpPoint n = contour_normal(lm, kStraightChain, c.k, c.reference);
    EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << int{c.k};
    EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << int{c.k};
  }
}

TEST(FaceGeometry, ContourNormalAtAChainEndUsesThePointItself) {
  auto lm = straight_chain_landmarks();
  lm[1] = {10.0f, 10.0f};  // the first segment turns down: tangent (1, 1) / √2 at the first point
  // The candidates are ±(−1, 1) / √2; the reference has a larger y than the point, so the one with
  // positive y wins.
  const WarpPoint n = contour_normal(lm, kStraightChain, 0, {0.0f, 10.0f});
  EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
}

TEST(FaceGeometry, PrincipalAxisOfAHorizontalBar) {
  FloatGrid bar(10, 50);
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 40; ++c) bar.at(r, c) = 1.0f;
  const auto axis = mask_principal_axis(bar);
  ASSERT_TRUE(axis.has_value());
  EXPECT_FLOAT_EQ(axis->centre.x, 19.5f);
  EXPECT_FLOAT_EQ(axis->centre.y, 1.0f);
  EXPECT_EQ(axis->axis, (WarpPoint{1.0f, 0.0f}));
  EXPECT_EQ(axis->normal, (WarpPoint{-0.0f, 1.0f}));
  // For 40 equally weighted columns the standard deviation is √((40² − 1) / 12) ≈ 11.54.
  EXPECT_NEAR(axis->spread, 11.54f, 0.005f);
}

TEST(FaceGeometry, PrincipalAxisOfADiagonalAndOfFaintMasks) {
  FloatGrid diagonal(60, 60);
  for (std::size_t k = 0; k < 60; ++k) diagonal.at(k, k) = 1.0f;
  const auto axis = mask_principal_axis(diagonal);
  ASSERT_TRUE(axis.has_value());
  // The overall sign of the axis is left open; the next check, that both components agree, rules
  // out the other diagonal.
  EXPECT_NEAR(std::abs(axis->axis.x), std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(axis->axis.x, axis->axis.y, 1e-4f);
  EXPECT_FALSE(mask_principal_axis(FloatGrid(20, 20, 0.02f)).has_value());
  EXPECT_FALSE(mask_principal_axis(FloatGrid(20, 20)).has_value());
  FloatGrid dot(20, 20);
  dot.at(4, 5) = 1.0f;
  EXPECT_FLOAT_EQ(mask_principal_axis(dot)->spread, 6.0f);  // the least spread
}

TEST(FaceGeometry, ExtentAlongTheAxisAndItsFallBack) {
  FloatGrid crop(5, 30);
  for (std::size_t c = 5; c < 25; ++c) crop.at(2, c) = 1.0f;  // pixel centres 105.5 … 124.5 at x0 = 100
  const AxisSpan span = mask_extent_along_axis(crop, 100, 50, {110.0f, 52.5f}, {1.0f, 0.0f}, 7.0f);
  // Relative to x = 110 the centres run from −4.5 to 14.5, a length of 19. Each end is widened by
  // 3 %, r = 0.57, so the span starts at 104.93 and is 20.14 long.
  const float r = 0.03f * 19.0f;
  EXPECT_FLOAT_EQ(span.start.x, 110.0f + (-4.5f - r));
  EXPECT_FLOAT_EQ(span.start.y, 52.5f);
  EXPECT_FLOAT_EQ(span.length, 19.0f + 2.0f * r);
  // With an empty mask the span reaches the fallback half-length to both sides of the centre: 7 ×
  // (0.6, 0.8) back gives (105.8, 46.9), length 14.
  const AxisSpan empty = mask_extent_along_axis(FloatGrid(5, 30), 100, 50, {110.0f, 52.5f}, {0.6f, 0.8f}, 7.0f);
  EXPECT_FLOAT_EQ(empty.start.x, 110.0f - 7.0f * 0.6f);
  EXPECT_FLOAT_EQ(empty.start.y, 52.5f - 7.0f * 0.8f);
  EXPECT_FLOAT_EQ(empty.length, 14.0f);
}

TEST(FaceGeometry, ArchPeakOfStraightAndSingleBinMasksIsHalfway) {
  FloatGrid straight(5, 64);
  for (std::size_t c = 0; c < 64; ++c) straight.at(2, c) = 1.0f;
  const auto profile = mask_arch_profile(straight, 0, 0, {0.0f, 2.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}, 64.0f);
  for (std::size_t k = 0; k < kArchBins; ++k) {
    const float z = static_cast<float>(k) / 63.0f;
    // A quarter sine rises to 1 at z = 0.5 and mirrors back to 0; at bin 21, z = 1/3 gives
    // sin(60°) ≈ 0.866.
    EXPECT_FLOAT_EQ(profile[k], std::sin((z <= 0.5f ? z : 1.0f - z) * 1.5707964f / 0.5f)) << k;
  }
  FloatGrid single(5, 64);
  single.at(1, 10) = 1.0f;
  EXPECT_EQ(mask_arch_profile(single, 0, 0, {0.0f, 2.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}, 64.0f), profile);
}

TEST(FaceGeometry, ArchPeaksWhereTheMidLineStraysFromItsChord) {
  // A bar that rises from column 0 to column 16 then stays flat: the bend sits a quarter along.
  FloatGrid bent(40, 64);
  // At column 16 the chord from row 30 to row 14 passes near row 26 while the bar is at 14, the
  // largest gap, so the peak belongs near bin 16. The normal (0, −1) makes upward positive because
  // rows count downward.
  for (std::size_t c = 0; c < 64; ++c) bent.at(c < 16 ? 30 - c : 14, c) = 1.0f;
  const auto profile = mask_arch_profile(bent, 0, 0, {0.0f, 20.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 64.0f);
  std::size_t peak = 0;
  for (std::size_t k = 0; k < kArchBins; ++k)
    if (profile[k] > profile[peak]) peak = k;
  EXPECT_GT(peak, 10u);
  EXPECT_LT(peak, 31u);  // before the middle, where a straight bar peaks
  EXPECT_FLOAT_EQ(profile[0], 0.0f);
  EXPECT_NEAR(profile[63], 0.0f, 1e-6f);
}

TEST(FaceGeometry, RotatedGaussianIsOneAtTheCentreAndFallsPerSigma) {
  const WarpPoint a1{0.6f, 0.8f};
  const WarpPoint a2{-0.8f, 0.6f};
  // Pixel (3, 2) of the region at (10, 20) has its centre at (13.5, 22.5).
  const FloatGrid map = rotated_gaussian_map(8, 8, 10, 20, {13.5f, 22.5f}, 5.0f, 0.5f, a1, a2);
  EXPECT_FLOAT_EQ(map.at(2, 3), 1.0f);
  // The single pixel is 5 px from the Gaussian's centre along a1, one σ, hence exp(−0.5).
  const FloatGrid along = rotated_gaussian_map(1, 1, 0, 0, WarpPoint{0.5f, 0.5f} - 5.0f * a1, 5.0f, 2.0f, a1, a2);
  EXPECT_NEAR(along.at(0, 0), std::exp(-0.5f), 1e-6f);
  // The pixel is 1 px away along a2: an unclamped σ of 0.25 would give exp(−8) ≈ 0.0003 instead of
  // 0.607.
  const FloatGrid clampedSigma = rotated_gaussian_map(1, 1, 0, 0, WarpPoint{0.5f, 0.5f} - a2, 5.0f, 0.25f, a1, a2);
  EXPECT_NEAR(clampedSigma.at(0, 0), std::exp(-0.5f), 1e-6f);  // σ below 1 counts as 1
}

}  // namespace
}  // namespace engine
