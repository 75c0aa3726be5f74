// Eye openness and the eye masks: aspect ratio, openness weight, polygon crossings, iris disk, box mean
// and the three masks of one eye on a small photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "face/eyes/eye_region_masks.h"
#include "face/eyes/eye_segmentation.h"

namespace engine::testing {
namespace {

constexpr std::array<size_t, 6> kAspect{0, 1, 2, 3, 4, 5};

TEST(EyeAspectRatio, IsTheMeanLidGapOverTheCornerDistance) {
  const struct {
    std::array<FacePoint, 6> points;
    float ear;
  } cases[] = {
      // Corners 10 apart, lid gaps 4 and 2.
      {{{{0, 0}, {10, 0}, {3, -2}, {7, -1}, {3, 2}, {7, 1}}}, 0.3f},
      // Corners 5 apart on a slant (3, 4), gaps 3 and 1.
      {{{{0, 0}, {3, 4}, {1, 1}, {2, 2}, {1, 4}, {2, 3}}}, 0.4f},
      // A collapsed eye: coinciding corners.
      {{{{5, 5}, {5, 5}, {3, -2}, {7, -1}, {3, 2}, {7, 1}}}, 0.0f},
      {{{{5, 5}, {5, 5.0000005f}, {3, -20}, {7, -10}, {3, 20}, {7, 10}}}, 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(eye_aspect_ratio(c.points, kAspect), c.ear);

  // The indices pick the points out of the whole mesh.
  std::vector<FacePoint> mesh(478);
  const std::array<size_t, 6> indices{362, 263, 386, 387, 374, 373};
  for (size_t i = 0; i < 6; ++i) mesh[indices[i]] = cases[0].points[i];
  EXPECT_FLOAT_EQ(eye_aspect_ratio(mesh, indices), 0.3f);
}

TEST(EyeOpenness, RisesFromTheClosedToTheFullyOpenRatio) {
  const struct {
    float ear;
    float openness;
    bool open;
  } cases[] = {{0.0f, 0.0f, false},
               {0.149f, 0.0f, false},
               {0.15f, 0.0f, true},
               // Single-precision all through: 0.024999991 / 0.099999994.
               {0.175f, 0.24999993f, true},
               {0.2f, 0.5f, true},
               {0.25f, 1.0f, true},
               {0.4f, 1.0f, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(eye_openness(c.ear), c.openness) << c.ear;
    EXPECT_EQ(c.ear >= kOpenEyeMinRatio, c.open) << c.ear;
  }
}

TEST(PolygonRowCrossings, CountAnEdgeAtItsUpperEndOnly) {
  const std::vector<FacePoint> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::vector<FacePoint> diamond{{2, 0}, {4, 2}, {2, 4}, {0, 2}};
  const struct {
    const std::vector<FacePoint>* polygon;
    float row;
    std::vector<float> crossings;
  } cases[] = {
      // Level edges never cross; the top row meets the two sides at their upper ends.
      {&square, 0, {0, 4}},
      {&square, 2, {0, 4}},
      {&square, 4, {}},  // the lower ends do not count
      {&square, -1, {}},
      // A row through vertices the contour passes: one crossing at each.
      {&diamond, 2, {0, 4}},
      // Through the topmost vertex: two; through the bottommost: none.
      {&diamond, 0, {2, 2}},
      {&diamond, 4, {}},
      {&diamond, 1, {1, 3}},
      {&diamond, 3, {1, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(polygon_row_crossings(*c.polygon, c.row), c.crossings) << c.row;
}

TEST(FillCrossingPairs, FillsCompletePairsClippedToTheRow) {
  const struct {
    std::vector<float> crossings;
    std::vector<float> row;
  } cases[] = {
      {{1.5f, 3.2f}, {0, 1, 1, 1, 0, 0, 0, 0}},
      // The unpaired last crossing fills nothing.
      {{1.5f, 3.2f, 6.0f}, {0, 1, 1, 1, 0, 0, 0, 0}},
      {{0.0f, 1.0f, 4.0f, 5.9f}, {1, 1, 0, 0, 1, 1, 0, 0}},
      {{-2.5f, 20.0f}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {{9.0f, 12.0f}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {{-3.0f, -1.0f}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {{2.0f, 2.0f}, {0, 0, 1, 0, 0, 0, 0, 0}},
      {{5.0f}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<float> row(8, 0.0f);
    fill_crossing_pairs(row, c.crossings);
    EXPECT_EQ(row, c.row) << ::testing::PrintToString(c.crossings);
  }
}

TEST(IrisDisk, ReachesTheFarthestPointPlusTwiceTheSpread) {
  const struct {
    std::array<FacePoint, 4> boundary;
    FacePoint centre;
    float radius;
  } cases[] = {
      // All at distance 5: no spread, the 2-pixel margin.
      {{{{10, 5}, {15, 10}, {10, 15}, {5, 10}}}, {10, 10}, 7},
      // Distances 2, 4, 2, 4: spread 1, still the 2-pixel margin.
      {{{{12, 10}, {10, 14}, {8, 10}, {10, 6}}}, {10, 10}, 6},
      // Distances 1, 7, 1, 7: spread 3, margin 6.
      {{{{11, 10}, {10, 17}, {9, 10}, {10, 3}}}, {10, 10}, 13},
  };
  for (const auto& c : cases) {
    const IrisDisk disk = iris_disk(c.boundary);
    EXPECT_FLOAT_EQ(disk.centre.x, c.centre.x);
    EXPECT_FLOAT_EQ(disk.centre.y, c.centre.y);
    EXPECT_FLOAT_EQ(disk.radius, c.radius);
  }
}

bridge::Array2F32 mask_of(uint32_t width, uint32_t height, float fill) {
  return {height, width, std::vector<float>(size_t{width} * height, fill)};
}
float value(const bridge::Array2F32& mask, uint32_t row, uint32_t column) {
  return mask.values[size_t{row} * mask.cols + column];
}

TEST(BoxMeanInRegion, AveragesOverTheClippedWindowInsideTheGrownRectangle) {
  // A single 1 in the top-left corner of an 8 × 10 photo (rows × columns).
  bridge::Array2F32 corner = mask_of(10, 8, 0.0f);
  corner.values[0] = 1.0f;
  const bridge::Array2F32 mean = box_mean_in_region(corner, 3, {0, 0, 0, 0});
  ASSERT_EQ(mean.rows, 8u);
  ASSERT_EQ(mean.cols, 10u);
  const struct {
    uint32_t row;
    uint32_t column;
    float value;
  } cases[] = {
      {0, 0, 1.0f / 16},  // the corner window is 4 × 4
      {3, 3, 1.0f / 49},  // a full 7 × 7 window
      {0, 3, 1.0f / 28},  // 4 rows × 7 columns
      {2, 1, 1.0f / 30},  // 6 rows × 5 columns
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(value(mean, c.row, c.column), c.value) << c.row << "," << c.column;
  EXPECT_EQ(std::count_if(mean.values.begin(), mean.values.end(), [](float v) { return v != 0; }), 16);

  // Outside the rectangle grown by the radius everything stays zero, whatever the source holds.
  const bridge::Array2F32 ones = box_mean_in_region(mask_of(10, 8, 1.0f), 1, {2, 3, 4, 4});
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t column = 0; column < 10; ++column) {
      const bool inside = row >= 1 && row <= 4 && column >= 3 && column <= 5;
      EXPECT_EQ(value(ones, row, column), inside ? 1.0f : 0.0f) << row << "," << column;
    }
  }
  // A rectangle at the far edge is clipped to the photo.
  const bridge::Array2F32 edge = box_mean_in_region(mask_of(10, 8, 1.0f), 3, {7, 7, 9, 9});
  EXPECT_EQ(std::accumulate(edge.values.begin(), edge.values.end(), 0.0f), 16.0f);
}

// A 40 × 30 photo with the second eye's contour on the rectangle (5, 5)–(25, 15) and its iris four points
// at distance 2 around (15, 10), so the iris disk has radius 4.
std::vector<FacePoint> rectangular_eye() {
  const std::array<FacePoint, 16> contour{{{5, 5},   {9, 5},   {13, 5},  {17, 5},  {21, 5},  {25, 5},
                                           {25, 10}, {25, 15}, {21, 15}, {17, 15}, {13, 15}, {9, 15},
                                           {5, 15},  {5, 12},  {5, 9},   {5, 7}}};
  const std::array<FacePoint, 4> iris{{{17, 10}, {15, 12}, {13, 10}, {15, 8}}};
  std::vector<FacePoint> mesh(kFaceMeshPointCount, FacePoint{200, 200});
  for (size_t i = 0; i < contour.size(); ++i) mesh[kSecondEye.contour[i]] = contour[i];
  for (size_t i = 0; i < iris.size(); ++i) mesh[kSecondEye.iris[i]] = iris[i];
  return mesh;
}

// The three masks of an eye laid into masks of the 40 × 30 photo.
struct PhotoEyeMasks {
  bridge::Array2F32 white_mask;
  bridge::Array2F32 iris_mask;
  bridge::Array2F32 eye_mask;
};

PhotoEyeMasks in_photo(const EyeRegionMasks& masks) {
  return {photo_sized_eye_mask(masks, masks.white_mask, 40, 30), photo_sized_eye_mask(masks, masks.iris_mask, 40, 30),
          photo_sized_eye_mask(masks, masks.eye_mask, 40, 30)};
}

TEST(BuildEyeRegionMasks, DrawsTheWhiteTheIrisAndTheOpening) {
  const auto eye =
      build_eye_region_masks(40, 30, rectangular_eye(), kSecondEye.contour, 0.3f, 1.0f, kSecondEye.iris, true);
  ASSERT_TRUE(eye.valid);
  EXPECT_FLOAT_EQ(eye.ear, 0.3f);
  EXPECT_FLOAT_EQ(eye.openness, 1.0f);
  const PhotoEyeMasks masks = in_photo(eye);
  const struct {
    const bridge::Array2F32* mask;
    uint32_t row;
    uint32_t column;
    float value;
  } cases[] = {
      // The opening covers rows 5..14 (the lower edge row is outside) and columns 5..25.
      {&masks.eye_mask, 10, 15, 1.0f},
      {&masks.eye_mask, 2, 2, 1.0f / 36},   // only (5, 5) in its 6 × 6 window
      {&masks.eye_mask, 18, 15, 0.0f},      // window rows 15..21 lie below the opening
      {&masks.eye_mask, 17, 15, 1.0f / 7},  // one opening row of seven
      {&masks.eye_mask, 10, 29, 0.0f},      // beyond column 25 + 3
      // The iris window of radius 2 around the centre lies wholly in the disk of radius 4.
      {&masks.iris_mask, 10, 15, 1.0f},
      {&masks.iris_mask, 10, 21, 1.0f / 25},  // only (10, 19) of the disk in its window
      {&masks.iris_mask, 10, 22, 0.0f},       // beyond the iris columns 11..19 + 2
      // 45 of the 49 pixels of the centre's window are iris, 4 are white.
      {&masks.white_mask, 10, 15, 4.0f / 49},
      {&masks.white_mask, 10, 6, 35.0f / 49},  // columns 3..9 of rows 7..13: columns 5..9 are opening
      {&masks.white_mask, 0, 0, 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(value(*c.mask, c.row, c.column), c.value) << c.row << "," << c.column;
}

TEST(BuildEyeRegionMasks, AClosedEyeHasZeroMasks) {
  const float ear = 0.149f;
  const auto masks = build_eye_region_masks(40, 30, rectangular_eye(), kSecondEye.contour, ear, eye_openness(ear),
                                            kSecondEye.iris, ear >= kOpenEyeMinRatio);
  EXPECT_FALSE(masks.valid);
  EXPECT_FLOAT_EQ(masks.ear, 0.149f);
  EXPECT_EQ(masks.openness, 0.0f);
  const PhotoEyeMasks laid = in_photo(masks);
  for (const auto* mask : {&laid.white_mask, &laid.iris_mask, &laid.eye_mask}) {
    EXPECT_EQ(mask->rows, 30u);
    EXPECT_EQ(mask->cols, 40u);
    EXPECT_EQ(mask->values, std::vector<float>(40 * 30, 0.0f));
  }
}

std::vector<FacePoint> moved_eye(float dx, float dy) {
  std::vector<FacePoint> mesh = rectangular_eye();
  for (FacePoint& p : mesh) p = {p.x + dx, p.y + dy};
  return mesh;
}

TEST(BuildEyeRegionMasks, AnEyeInALargePhotoCostsItsOwnSizeAndGivesTheSameValues) {
  // The eye moved 30 pixels into a 100 × 80 photo, laid into masks of that photo, and the same eye at
  // (3000, 2000) of a 6000 × 4000 one: the large photo's masks hold the eye's neighbourhood only, with the
  // same values at the moved places.
  constexpr uint32_t kSmallWidth = 100;
  constexpr uint32_t kSmallHeight = 80;
  const auto near = build_eye_region_masks(kSmallWidth, kSmallHeight, moved_eye(30, 30), kSecondEye.contour, 0.3f,
                                           1.0f, kSecondEye.iris, true);
  const auto far = build_eye_region_masks(6000, 4000, moved_eye(3000, 2000), kSecondEye.contour, 0.3f, 1.0f,
                                          kSecondEye.iris, true);
  ASSERT_TRUE(near.valid && far.valid);
  const std::pair<const bridge::Array2F32*, const bridge::Array2F32*> pairs[] = {
      {&far.white_mask, &near.white_mask}, {&far.iris_mask, &near.iris_mask}, {&far.eye_mask, &near.eye_mask}};
  for (const auto& [framed, small] : pairs) {
    EXPECT_LE(framed->rows, 40u);
    EXPECT_LE(framed->cols, 40u);
    const bridge::Array2F32 reference = photo_sized_eye_mask(near, *small, kSmallWidth, kSmallHeight);
    float total = 0.0f;
    for (uint32_t row = 0; row < kSmallHeight; ++row) {
      for (uint32_t column = 0; column < kSmallWidth; ++column) {
        const int64_t r = int64_t{row} + 1970 - far.first_row;
        const int64_t c = int64_t{column} + 2970 - far.first_column;
        const bool held = r >= 0 && c >= 0 && r < framed->rows && c < framed->cols;
        const float got = held ? value(*framed, static_cast<uint32_t>(r), static_cast<uint32_t>(c)) : 0.0f;
        ASSERT_EQ(got, value(reference, row, column)) << row << "," << column;
        total += got;
      }
    }
    EXPECT_GT(total, 0.0f);
  }
}

TEST(BuildEyeRegionMasks, ClipsAnEyeThatReachesOverThePhotoEdge) {
  // The same eye shifted 20 pixels left and 8 up: the opening spans columns 0..5 and rows 0..6 of the photo.
  std::vector<FacePoint> mesh = rectangular_eye();
  for (FacePoint& p : mesh) p = {p.x - 20, p.y - 8};
  const auto eye = build_eye_region_masks(40, 30, mesh, kSecondEye.contour, 0.3f, 1.0f, kSecondEye.iris, true);
  ASSERT_TRUE(eye.valid);
  const PhotoEyeMasks masks = in_photo(eye);
  // Corner window of 4 × 4, all opening; the iris (centre (−5, 2), radius 4) stays left of the photo.
  EXPECT_FLOAT_EQ(value(masks.eye_mask, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(value(masks.white_mask, 0, 0), 1.0f);
  EXPECT_EQ(std::accumulate(masks.iris_mask.values.begin(), masks.iris_mask.values.end(), 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(value(masks.eye_mask, 3, 8), 7.0f / 49);  // of columns 5..11 only column 5 is opening
  EXPECT_EQ(value(masks.eye_mask, 10, 0), 0.0f);
}

}  // namespace
}  // namespace engine::testing
