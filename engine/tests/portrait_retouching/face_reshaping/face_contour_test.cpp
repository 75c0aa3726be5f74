/*
 * Checks the tracing of the skin outline and the merging of facial features into one mask, both
 * read from a class map. trace_face_contour also takes landmarks, which fix the rows of the
 * outline that are kept, and yields nothing when too few points remain. face_feature_mask likewise
 * yields nothing instead of an all-zero mask.
 */
#include "portrait_retouching/face_reshaping/face_contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "face_layout_fixture.h"

namespace engine {
namespace {

// Landmarks whose eye level is `top` and chin level `chin`: the contour keeps rows top − m … chin + m.
std::vector<WarpPoint> contour_band_landmarks(float top, float chin) {
  std::vector<WarpPoint> lm(106, WarpPoint{0.0f, 0.0f});
  lm[35].y = top;
  lm[93].y = top;
  lm[0].y = chin;
  return lm;
}

// Box corners are inclusive: {5, 5, 14, 9} fills 10 columns and 5 rows.
FloatGrid rectangles(std::size_t rows, std::size_t cols, std::initializer_list<std::array<std::size_t, 4>> boxes) {
  FloatGrid grid(rows, cols);
  for (const auto& [x0, y0, x1, y1] : boxes)
    for (std::size_t y = y0; y <= y1; ++y)
      for (std::size_t x = x0; x <= x1; ++x) grid.at(y, x) = 1.0f;
  return grid;
}

TEST(FaceContour, KeptRowCountDecidesBetweenTenAndElevenPoints) {
  struct Case {
    std::size_t lastColumn;
    bool contour;
  };
  for (const Case c : {Case{14, false}, Case{15, true}}) {  // a top edge of 10 or 11 pixels on row 5
    // Eye and chin level are both 5, so the margin is zero and the band is row 5 alone. Of the box
    // outline just the top edge survives: 10 points when the last column is 14, 11 when it is 15.
    const FaceClassMap classes{{1, rectangles(20, 30, {{5, 5, c.lastColumn, 9}})}};
    const auto contour = trace_face_contour(&classes, contour_band_landmarks(5.0f, 5.0f));
    ASSERT_EQ(contour.has_value(), c.contour) << c.lastColumn;
    if (contour) {
      EXPECT_EQ(contour->size(), 11u);
      for (const WarpPoint& p : *contour) EXPECT_EQ(p.y, 5.0f);
    }
  }
}

TEST(FaceContour, TheLongerOfTwoRegionsWins) {
  // The small box has an outline of 24 points, the large one 2 × 31 + 2 × 13 = 88 with corners
  // counted once. The band spans the whole grid, so it shortens neither.
  const FaceClassMap classes{{1, rectangles(40, 60, {{4, 4, 10, 10}, {20, 20, 50, 34}})}};
  const auto contour = trace_face_contour(&classes, contour_band_landmarks(0.0f, 40.0f));
  ASSERT_TRUE(contour.has_value());
  EXPECT_EQ(contour->size(), 2u * 31u + 2u * 13u);  // the perimeter of the larger box
  for (const WarpPoint& p : *contour) {
    EXPECT_GE(p.x, 20.0f);
    EXPECT_GE(p.y, 20.0f);
  }
}

TEST(FaceContour, BorderPixelsNeverStartATrace) {
  // A fully filled mask still gives an outline, but one that runs inside the outermost rows and
  // columns; a mask filled just in row 0 therefore has nothing to trace.
  const FaceClassMap full{{1, FloatGrid(30, 30, 1.0f)}};
  const auto contour = trace_face_contour(&full, contour_band_landmarks(0.0f, 30.0f));
  ASSERT_TRUE(contour.has_value());
  for (const WarpPoint& p : *contour) {
    EXPECT_GT(p.x, 0.0f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.x, 29.0f);
    EXPECT_LT(p.y, 29.0f);
  }
  const FaceClassMap edgeOnly{{1, rectangles(30, 30, {{0, 0, 29, 0}})}};
  EXPECT_FALSE(trace_face_contour(&edgeOnly, contour_band_landmarks(0.0f, 30.0f)).has_value());
  EXPECT_FALSE(trace_face_contour(nullptr, contour_band_landmarks(0.0f, 30.0f)).has_value());
}

TEST(FaceContour, GeneratedFaceContourFollowsTheSkinOutline) {
  const auto& face = testing::standard_face();
  const auto contour = trace_face_contour(&face.classes, face.landmarks);
  ASSERT_TRUE(contour.has_value());
  EXPECT_GT(contour->size(), 200u);
  // The upper of the two eye levels sets the band, widened by a tenth of the eye-to-chin height.
  const float top = std::min(face.landmarks[35].y, face.landmarks[93].y);
  const float margin = 0.1f * (face.landmarks[0].y - top);
  for (const WarpPoint& p : *contour) {
    EXPECT_GE(p.y, top - margin);
    EXPECT_LE(p.y, face.landmarks[0].y + margin);
  }
}

TEST(FaceFeatureMask, UnionOfFeatureClassesOnly) {
  const auto& face = testing::standard_face();
  const auto mask = face_feature_mask(&face.classes, face.width, face.height);
  ASSERT_TRUE(mask.has_value());
  const WarpPoint eye = face.landmarks[33] + (face.landmarks[38] - face.landmarks[33]) * 0.5f;
  EXPECT_EQ(mask->at(static_cast<std::size_t>(eye.y), static_cast<std::size_t>(eye.x)), 1.0f);
  EXPECT_EQ(mask->at(5, 5), 0.0f);
  const FaceClassMap skinOnly{{1, face.classes.at(1)}};
  EXPECT_FALSE(face_feature_mask(&skinOnly, face.width, face.height).has_value());
  // An all-zero class and one at 0.5 both contribute nothing, so the union is reported as absent.
  const FaceClassMap zeros{{2, FloatGrid(face.height, face.width)}, {4, FloatGrid(face.height, face.width, 0.5f)}};
  EXPECT_FALSE(face_feature_mask(&zeros, face.width, face.height).has_value());
  const FaceClassMap wrongSize{{2, FloatGrid(10, 10, 1.0f)}};
  EXPECT_FALSE(face_feature_mask(&wrongSize, face.width, face.height).has_value());
  EXPECT_FALSE(face_feature_mask(nullptr, face.width, face.height).has_value());
}

}  // namespace
}  // namespace engine
