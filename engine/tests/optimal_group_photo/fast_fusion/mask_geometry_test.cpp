// The square filters, the polygon and hull fills, the face region and the eyes-only mask of the 512 face space.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "optimal_group_photo/fast_fusion/eye_mask_512.h"
#include "optimal_group_photo/fast_fusion/face_landmark_fixture.h"
#include "optimal_group_photo/fast_fusion/face_region_mask_512.h"
#include "optimal_group_photo/fast_fusion/plane_filters_512.h"
#include "optimal_group_photo/fast_fusion/polygon_fill_512.h"

namespace engine::testing {
namespace {

// Tests the building blocks of the 512 face-space masks, from square filters and polygon fills up
// to the face region and the eye mask. The filters are compared with a slow direct window
// computation at chosen pixels; their in-place and binary forms are then held to the float results
// over the whole plane. Fills are checked by summing the plane, since each filled pixel adds
// exactly 1. Region and eye masks are probed at points placed relative to synthetic landmarks.
// These accessors address planes row by row and do no bounds check, so callers must clamp
// coordinates first.
float at(const MaskPlane512& plane, int x, int y) { return plane[size_t(y) * kFaceSpaceSide + size_t(x)]; }
float& at(MaskPlane512& plane, int x, int y) { return plane[size_t(y) * kFaceSpaceSide + size_t(x)]; }
double plane_sum(const MaskPlane512& plane) { return std::accumulate(plane.begin(), plane.end(), 0.0); }

TEST(SquareFilters512, GrowShrinkAndAverageOverTheSquareWithRepeatedEdges) {
  MaskPlane512 dot = zero_plane_512();
  at(dot, 100, 200) = 1.0f;
  // Radius 3 means a 7 by 7 window, so one dot grows to 49 pixels covering columns 97 to 103 and
  // rows 197 to 203. Column 96 is the first one outside.
  const MaskPlane512 grown = dilate_plane_512(dot, 3);
  EXPECT_EQ(plane_sum(grown), 49.0);
  EXPECT_EQ(at(grown, 97, 197), 1.0f);
  EXPECT_EQ(at(grown, 96, 200), 0.0f);

  // A corner pixel averaged with radius 1 sees itself four times (repeated edges) out of nine taps.
  MaskPlane512 corner = zero_plane_512();
  at(corner, 0, 0) = 9.0f;
  EXPECT_FLOAT_EQ(at(box_blur_plane_512(corner, 1), 0, 0), 4.0f);
  // The window of (1, 1) lies wholly inside the plane and meets the corner once, giving 9 / 9 = 1.
  EXPECT_FLOAT_EQ(at(box_blur_plane_512(corner, 1), 1, 1), 1.0f);

  MaskPlane512 full(kFaceSpacePixels, 1.0f);
  at(full, 300, 10) = 0.0f;
  // With radius 2 the hole at (300, 10) spreads to columns 298 to 302 and rows 8 to 12, so (302,
  // 12) is its last corner and column 303 stays set.
  const MaskPlane512 shrunk = erode_plane_512(full, 2);
  EXPECT_EQ(at(shrunk, 302, 12), 0.0f);
  EXPECT_EQ(at(shrunk, 303, 12), 1.0f);
}

// Pixels of the plane checked against the direct definition: near both ends of rows and columns, and a
// scattered sample inside (a full direct reference is too slow at the larger radii); for a window wider than
// the plane, a few.
std::vector<std::pair<int, int>> filter_check_pixels(int radius) {
  // At radius 600 one direct window takes 1201 × 1201, about 1.44 million reads, so three pixels
  // have to do.
  if (radius > kFaceSpaceSide) return {{0, 0}, {511, 3}, {256, 511}};
  std::vector<std::pair<int, int>> pixels;
  for (int i = 0; i < kFaceSpaceSide; i += 41) {
    for (int edge : {0, 1, 30, kFaceSpaceSide - 2, kFaceSpaceSide - 1}) {
      pixels.push_back({i, edge});
      pixels.push_back({edge, i});
    }
  }
  // Both multipliers are odd, so the columns and rows each run through distinct values modulo 512
  // and no sampled pixel repeats within this loop.
  for (int k = 0; k < 150; ++k) pixels.push_back({(k * 37) % kFaceSpaceSide, (k * 101) % kFaceSpaceSide});
  return pixels;
}

// An irregular plane in -0.5 .. 1.5, so the 0 and 1 bounds of the extremum filters take part.
MaskPlane512 irregular_plane() {
  MaskPlane512 plane(kFaceSpacePixels);
  // The values are fixed by the index, so a failure repeats exactly. For i = 1 the remainder is
  // 1761, which gives 1.261. The product stays far below the 64-bit limit.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = float((i * 2654435761u) % 2000) / 1000.0f - 0.5f;
  return plane;
}

struct WindowReference {
  float max, min;
  double mean;
};

WindowReference window_reference(const MaskPlane512& plane, int x, int y, int r) {
  // The starting values act as bounds: a window entirely below 0 has maximum 0, and one entirely
  // above 1 has minimum 1. Even at radius 0 the extremum filters are therefore no plain copy, as
  // −0.5 grows to 0.
  WindowReference ref{0.0f, 1.0f, 0.0};
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      // Clamping the coordinates repeats the border pixels, so the window always has (2r + 1)²
      // taps and the mean needs no smaller divisor near an edge.
      const float v = at(plane, std::clamp(x + dx, 0, kFaceSpaceSide - 1), std::clamp(y + dy, 0, kFaceSpaceSide - 1));
      ref.max = std::max(ref.max, v);
      ref.min = std::min(ref.min, v);
      ref.mean += v;
    }
  }
  ref.mean /= double(2 * r + 1) * double(2 * r + 1);
  return ref;
}

TEST(SquareFilters512, MatchTheDirectWindowAtSmallLargeAndOversizedRadii) {
  const MaskPlane512 plane = irregular_plane();
  // Radius 0 is the single-pixel window, and 600 exceeds the side, so every window then reaches
  // past the plane on at least one side in each direction.
  for (int r : {0, 1, 5, 22, 600}) {
    const MaskPlane512 grown = dilate_plane_512(plane, r), shrunk = erode_plane_512(plane, r);
    const MaskPlane512 mean = box_blur_plane_512(plane, r);
    for (const auto& [x, y] : filter_check_pixels(r)) {
      const WindowReference ref = window_reference(plane, x, y, r);
      // A maximum or minimum selects an existing value or a bound without arithmetic, so equality
      // is exact here, while the mean needs a tolerance for rounding.
      ASSERT_EQ(at(grown, x, y), ref.max) << r << " " << x << "," << y;
      ASSERT_EQ(at(shrunk, x, y), ref.min) << r << " " << x << "," << y;
      // A mean of the window, whatever the order of additions: a few float steps from the exact value.
      const double tolerance = 4.0 * std::numeric_limits<float>::epsilon() * std::max(1.0, std::abs(ref.mean));
      ASSERT_NEAR(at(mean, x, y), ref.mean, tolerance) << r << " " << x << "," << y;
    }
    // The plane is reloaded before each in-place filter; otherwise the second would run on the
    // output of the first. Equality is exact even for the mean, so both forms must round alike.
    MaskPlane512 in_place = plane;
    box_blur_plane_512_in_place(in_place, r);
    EXPECT_EQ(in_place, mean) << r;
    in_place = plane;
    dilate_plane_512_in_place(in_place, r);
    EXPECT_EQ(in_place, grown) << r;
    in_place = plane;
    erode_plane_512_in_place(in_place, r);
    EXPECT_EQ(in_place, shrunk) << r;
  }
}

// Blobs of 1 on 0, with single pixels at the edges and corners, where the repeated edges matter.
BinaryPlane512 binary_blobs() {
  BinaryPlane512 plane(kFaceSpacePixels, 0);
  // Two patterns are joined: scattered single pixels, and diagonal bands where row plus column
  // modulo 97 is below 9, nine pixels wide along a row. The boolean result stores strictly 0 or 1.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = ((i * 2654435761u) >> 7) % 11 == 0 || (i / 512 + i % 512) % 97 < 9;
  for (size_t i : {size_t{0}, size_t{511}, kFaceSpacePixels - 512, kFaceSpacePixels - 1}) plane[i] = 1;
  return plane;
}

TEST(SquareFilters512, BinaryPlanesGiveTheValuesOfTheirFloatForm) {
  const BinaryPlane512 plane = binary_blobs();
  const MaskPlane512 as_float(plane.begin(), plane.end());
  // Radius −1 is included so that both forms must agree on a negative radius too; the test fixes
  // only that agreement, not a particular result.
  for (int r : {-1, 0, 1, 8, 22, 600}) {
    BinaryPlane512 grown = plane, shrunk = plane;
    dilate_binary_plane_512_in_place(grown, r);
    erode_binary_plane_512_in_place(shrunk, r);
    EXPECT_EQ(MaskPlane512(grown.begin(), grown.end()), dilate_plane_512(as_float, r)) << r;
    EXPECT_EQ(MaskPlane512(shrunk.begin(), shrunk.end()), erode_plane_512(as_float, r)) << r;
    // Written over a plane of another size and other values.
    MaskPlane512 mean(7, 3.0f);
    box_blur_binary_plane_512(plane, r, mean);
    const MaskPlane512 expected = box_blur_plane_512(as_float, r);
    ASSERT_EQ(mean.size(), expected.size()) << r;
    for (size_t i = 0; i < mean.size(); ++i) {
      // Comparing bit patterns is stricter than ==, which would accept 0.0 for −0.0. The binary
      // blur must therefore reproduce the float blur's rounding exactly.
      ASSERT_TRUE(std::bit_cast<uint32_t>(mean[i]) == std::bit_cast<uint32_t>(expected[i])) << r << " " << i;
    }
  }
}

TEST(FaceRegionMask512, TheBinaryRegionIsTheFloatRegion) {
  const auto landmarks = synthetic_face_landmarks(256, 280, 260);
  const BinaryPlane512 binary = face_region_binary_512(landmarks);
  EXPECT_EQ(MaskPlane512(binary.begin(), binary.end()), face_region_mask_512(landmarks));
  BinaryPlane512 hulls(kFaceSpacePixels, 0);
  // The hulls go onto a zeroed plane and must set pixels, not add to them: a sum would leave 2
  // wherever two hulls overlapped, and the check for values up to 1 would fail.
  fill_feature_hulls_512(hulls, landmarks);
  EXPECT_GT(std::count(hulls.begin(), hulls.end(), uint8_t{1}), 1000);
  EXPECT_TRUE(std::all_of(hulls.begin(), hulls.end(), [](uint8_t v) { return v <= 1; }));
}

TEST(SquareFilters512, AMeanIsNanOnlyWhereItsWindowHoldsTheNan) {
  MaskPlane512 plane(kFaceSpacePixels, 0.25f);
  // A running sum that adds the entering value and subtracts the leaving one would carry this NaN
  // along the whole row, because NaN minus NaN is still NaN. With radius 3 it may affect only
  // columns and rows 97 to 103, so (103, 97) is a corner of that area and (104, 100) lies just
  // outside.
  at(plane, 100, 100) = std::numeric_limits<float>::quiet_NaN();
  const MaskPlane512 mean = box_blur_plane_512(plane, 3);
  EXPECT_TRUE(std::isnan(at(mean, 103, 97)));
  EXPECT_EQ(at(mean, 104, 100), 0.25f);
  EXPECT_EQ(at(mean, 300, 300), 0.25f);
}

TEST(SquareFilters512, IgnoreNanAndStartFromTheirBounds) {
  MaskPlane512 plane(kFaceSpacePixels, -2.0f);
  // The other eight values in this pixel's window are −2, so neither they nor the NaN may replace
  // the starting 0.
  at(plane, 50, 50) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(at(dilate_plane_512(plane, 1), 50, 50), 0.0f);  // below 0 counts as 0, NaN ignored
  MaskPlane512 high(kFaceSpacePixels, 3.0f);
  at(high, 50, 50) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(at(erode_plane_512(high, 1), 50, 50), 1.0f);  // above 1 counts as 1
}

TEST(PolygonFill512, SetsPixelCentresInsideByTheEvenOddRule) {
  MaskPlane512 grid = zero_plane_512();
  const std::vector<FacePoint> square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  fill_polygon_512(grid, square);
  // Ten columns by ten rows are filled, 10 to 19 each way. The far edge is excluded, so polygons
  // sharing an edge would not both claim its pixels.
  EXPECT_EQ(plane_sum(grid), 100.0);
  EXPECT_EQ(at(grid, 10, 10), 1.0f);
  EXPECT_EQ(at(grid, 19, 19), 1.0f);
  EXPECT_EQ(at(grid, 20, 19), 0.0f);

  // Outside the grid on every side: clipped to the grid, nothing out of range.
  MaskPlane512 clipped = zero_plane_512();
  fill_polygon_512(clipped, std::vector<FacePoint>{{-50, -50}, {600, -50}, {600, 600}, {-50, 600}});
  EXPECT_EQ(plane_sum(clipped), double(kFaceSpacePixels));
}

TEST(ConvexHullFill512, NeedsThreeDistinctPoints) {
  struct Case {
    const char* name;
    std::vector<FacePoint> points;
    double filled;
  };
  // The near-duplicate case drops to two distinct points, while the collinear one keeps four but
  // encloses no area. In the last case, filling the points in their given order would cut a notch
  // of area 25 at (15, 15), so a sum of 100 shows that the hull was taken.
  const std::vector<Case> cases{
      {"none", {}, 0},
      {"one", {{5, 5}}, 0},
      {"two", {{5, 5}, {40, 40}}, 0},
      {"three equal", {{5, 5}, {5, 5}, {5, 5}}, 0},
      {"within 0.001 counts once", {{5, 5}, {5.0005f, 5.0005f}, {40, 5}}, 0},
      {"collinear", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 0},
      {"square with an inner point and a repeat", {{10, 10}, {20, 10}, {15, 15}, {20, 20}, {10, 20}, {10, 10}}, 100},
  };
  for (const Case& c : cases) {
    MaskPlane512 grid = zero_plane_512();
    fill_convex_hull_512(grid, c.points);
    EXPECT_EQ(plane_sum(grid), c.filled) << c.name;
  }
}

TEST(PolygonScaling, WidensAboutTheMeanAndLiftsTheUpperHalfBy106Percent) {
  const std::vector<FacePoint> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The mean is (5, 5). Horizontally, 0 becomes 5 − 5 × 2 = −5. Vertically, the factor 3 applies
  // below the mean, where 10 becomes 5 + 5 × 3 = 20, but a point above it moves by 1.06 and lands
  // at −0.3, not −10.
  const std::vector<FacePoint> scaled = scale_polygon_about_centroid(points, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(scaled[0].x, -5.0f);
  EXPECT_FLOAT_EQ(scaled[0].y, 5.0f - 5.0f * 1.06f);
  EXPECT_FLOAT_EQ(scaled[2].x, 15.0f);
  EXPECT_FLOAT_EQ(scaled[2].y, 20.0f);
}

TEST(PickPointsByTable, SkipsIndicesBeyondTheList) {
  const std::vector<FacePoint> points{{1, 1}, {2, 2}, {3, 3}};
  // Index 7 is past the three points and is dropped without leaving a gap. The rest come out in
  // table order, not list order.
  const std::vector<size_t> table{2, 7, 0};
  EXPECT_EQ(pick_points_by_table(points, table), (std::vector<FacePoint>{{3, 3}, {1, 1}}));
}

TEST(FaceRegionMask512, CoversTheFaceAndTheForeheadButNotTheCorners) {
  const auto landmarks = synthetic_face_landmarks(256, 280, 260);
  const MaskPlane512 region = face_region_mask_512(landmarks);
  EXPECT_EQ(at(region, 256, 280), 1.0f);
  EXPECT_EQ(at(region, 256, 200), 1.0f);  // forehead arc above the temples (y 254)
  EXPECT_EQ(at(region, 256, 170), 0.0f);  // above the arc
  EXPECT_EQ(at(region, 2, 2), 0.0f);
  EXPECT_EQ(at(region, 509, 509), 0.0f);
  // The region is still hard at this stage, which lets the binary form represent it without loss.
  for (float v : region) ASSERT_TRUE(v == 0.0f || v == 1.0f);
}

TEST(EyeMask512, RadiiFollowTheEyeDistanceWithinTheirBounds) {
  struct Case {
    float distance;
    std::array<int, 3> radii;
  };
  // Distance 10 gives the lower bounds and 400 the upper ones, with 100 between them. NaN must
  // also end at the lower bounds, since converting it to an integer would be undefined.
  for (const Case& c : std::vector<Case>{{10, {7, 3, 5}}, {400, {22, 12, 16}}, {100, {11, 5, 7}}, {std::nanf(""), {7, 3, 5}}}) {
    EXPECT_EQ(eye_mask_radii(c.distance), c.radii) << c.distance;
  }
}

TEST(EyeMask512, EyesStayHardAndTheGrownRingIsFeathered) {
  const auto face = synthetic_face_landmarks(256, 280, 260);
  const MaskPlane512 mask = build_eye_mask_512(face, face, std::nullopt, std::nullopt);
  const FacePoint eye = points_mean(landmark_range(face, 33, 42));
  // Converting to int drops the fraction, which moves the probe by less than a pixel and leaves it
  // well within the eye.
  EXPECT_EQ(at(mask, int(eye.x), int(eye.y)), 1.0f);
  EXPECT_EQ(at(mask, 256, 450), 0.0f);
  // Just outside the outline, inside the grown ring: soft.
  const float ring = at(mask, int(eye.x), int(eye.y + 0.035f * 260 + 14));
  // The probe sits 0.035 × 260 + 14 = 23.1 pixels below the eye's mean point. Both strict bounds
  // matter: 0 would mean the ring was missing, 1 that it was not feathered.
  EXPECT_GT(ring, 0.0f);
  EXPECT_LT(ring, 1.0f);
}

TEST(EyeMask512, WritingIntoAUsedPlaneGivesTheSameMask) {
  const auto face = synthetic_face_landmarks(256, 280, 260);
  const auto other = synthetic_face_landmarks(250, 270, 240);
  MaskPlane512 reused(100, 0.5f);
  // Changing the donor and then the own landmarks on one plane shows that nothing from an earlier
  // round survives and that both inputs keep their roles.
  for (const auto& [donor, own] : {std::pair{&face, &face}, std::pair{&other, &face}, std::pair{&face, &other}}) {
    build_eye_mask_512_into(reused, *donor, *own, std::nullopt, std::nullopt);
    EXPECT_EQ(reused, build_eye_mask_512(*donor, *own, std::nullopt, std::nullopt));
  }
}

TEST(EyeMask512, UsesTheMeshOutlinesWhenBothMeshesArePresent) {
  const auto face = synthetic_face_landmarks(256, 280, 260);
  // Every vertex starts on one point, so an outline that is not moved afterwards encloses no area
  // and fills nothing.
  std::vector<FacePoint> mesh(478, FacePoint{400, 100});
  // Outline 2 (in its table's vertex order) as a circle of radius 10 about (100, 100); outline 1 collapsed.
  const std::array<size_t, 16> outline2{33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246};
  for (size_t k = 0; k < outline2.size(); ++k) {
    // Consecutive table entries are placed 22.5 degrees apart, so the outline runs once round the
    // circle without crossing itself.
    const float t = 2 * 3.14159265f * float(k) / 16.0f;
    mesh[outline2[k]] = {100 + 10 * std::cos(t), 100 + 10 * std::sin(t)};
  }
  const MaskPlane512 with_mesh = build_eye_mask_512(face, face, mesh, mesh);
  EXPECT_EQ(at(with_mesh, 100, 100), 1.0f);
  const FacePoint eye = points_mean(landmark_range(face, 33, 42));
  // The landmark eye position must be empty: with meshes present their outlines replace the
  // landmark eyes and are not merged with them.
  EXPECT_EQ(at(with_mesh, int(eye.x), int(eye.y)), 0.0f);
  // A short mesh list skips the missing indices: one vertex (7) is left, too few to fill.
  const std::vector<FacePoint> short_mesh(mesh.begin(), mesh.begin() + 30);
  const MaskPlane512 without_tail = build_eye_mask_512(face, face, short_mesh, short_mesh);
  EXPECT_EQ(at(without_tail, 100, 100), 0.0f);
}

}  // namespace
}  // namespace engine::testing
