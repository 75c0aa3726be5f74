/*
 * Checks the vertical band stretch from the bottom up: the Hermite curve, then the map of one
 * coordinate through one band, then the displacement field over a whole region. The field tests
 * start from the same upright parameters and change just the pivot, tilt or side limits they are
 * about. Expected values are worked out by hand, and a displacement is the mapped coordinate minus
 * the original one.
 */
#include "portrait_retouching/face_reshaping/band_stretch_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// An upright frame over columns 0 … 40 and rows 0 … 60, full strength everywhere.
BandStretchParams upright_band_params() {
  BandStretchParams p;
  p.roi_w = 41;
  p.roi_h = 61;
  // Columns 0 … 40 lie well inside these face edges, so no side fade weakens the shift unless a
  // test moves them.
  p.face_left = -100.0f;
  p.face_right = 100.0f;
  p.roi_right_f = 40.0f;
  return p;
}

// The field is stored row by row, so row 25, column 20 of a 41-wide field is element 25 * 41 + 20.
float band_dy_at(const DisplacementField& f, std::size_t x, std::size_t y) { return f.dy[y * f.width + x]; }

TEST(BandStretch, HermiteEndsAndShortSpan) {
  EXPECT_FLOAT_EQ(cubic_hermite(0.0f, 0.0f, 0.0f, 10.0f, 14.0f), 0.0f);
  EXPECT_FLOAT_EQ(cubic_hermite(10.0f, 0.0f, 0.0f, 10.0f, 14.0f), 14.0f);
  EXPECT_FLOAT_EQ(cubic_hermite(5.0f, 0.0f, 0.0f, 10.0f, 14.0f), 7.0f);
  EXPECT_FLOAT_EQ(cubic_hermite(3.0f, 2.0f, 7.0f, 2.0005f, 9.0f), 8.0f);  // |L| < 0.001: a0 + (y − y0)
}

TEST(BandStretch, BandMapPieces) {
  // The first four numbers are ascending limits and the last is the shift. Between 10 and 20 the
  // full 4 is added (15 → 19), the spans 0 … 10 and 20 … 30 ease it in and out (5 → 7), and
  // outside 0 … 30 a coordinate maps to itself.
  const Band band{0.0f, 10.0f, 20.0f, 30.0f, 4.0f};
  struct Case {
    float y;
    float mapped;
  };
  for (const Case c : {Case{-5.0f, -5.0f}, Case{0.0f, 0.0f}, Case{5.0f, 7.0f}, Case{10.0f, 14.0f}, Case{15.0f, 19.0f},
                       Case{20.0f, 24.0f}, Case{30.0f, 30.0f}, Case{40.0f, 40.0f}})
    EXPECT_FLOAT_EQ(band_map(band, c.y), c.mapped) << c.y;
}

TEST(BandStretch, InvalidOrTinyBandsGiveZeros) {
  // In turn: no band, a negligible shift, a stripe whose end precedes its start, and an upper
  // transition of zero length. The result is still a full 41 × 61 field, filled with zeros.
  const std::vector<std::vector<Band>> cases = {
      {},
      {Band{0.0f, 10.0f, 20.0f, 30.0f, 0.0001f}},
      {Band{0.0f, 20.0f, 10.0f, 30.0f, 4.0f}},
      {Band{0.0f, 0.0f, 20.0f, 30.0f, 4.0f}},
  };
  for (const auto& bands : cases) {
    const DisplacementField field = band_stretch_field(bands, upright_band_params());
    EXPECT_EQ(field.dx, std::vector<float>(41 * 61, 0.0f));
    EXPECT_EQ(field.dy, std::vector<float>(41 * 61, 0.0f));
  }
}

TEST(BandStretch, UprightBandShiftsTheStripeAndFollowsHermiteAbove) {
  const std::vector<Band> bands{Band{0.0f, 10.0f, 20.0f, 30.0f, 4.0f}};
  BandStretchParams p = upright_band_params();
  p.pivot_y = 10.0f;  // aligned coordinate = row − 10
  const DisplacementField field = band_stretch_field(bands, p);
  EXPECT_EQ(field.x0, 0);
  EXPECT_EQ(field.y0, 0);
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 15), 2.0f);  // halfway through the upper transition
  // Row 25 is aligned coordinate 15, inside the stripe, so it gets the whole shift. Rows 10 and 40
  // are the band's outer limits 0 and 30, where the shift has to reach zero.
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 25), 4.0f);
  EXPECT_FLOAT_EQ(field.dx[25 * 41 + 20], 0.0f);
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 10), 0.0f);
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 40), 0.0f);
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 55), 0.0f);
}

TEST(BandStretch, TiltedFrameRotatesTheShiftBack) {
  BandStretchParams p = upright_band_params();
  p.cos_t = 0.8f;
  p.sin_t = 0.6f;
  p.pivot_x = 20.0f;
  p.pivot_y = 30.0f;
  const std::vector<Band> bands{Band{-40.0f, -20.0f, 20.0f, 40.0f, 5.0f}};
  const DisplacementField field = band_stretch_field(bands, p);
  // Pixel (20, 30) is the pivot, so its aligned coordinate is 0, in the middle of the stripe. The
  // shift (0, 5) in the tilted frame becomes (-3, 4) in the image.
  EXPECT_FLOAT_EQ(field.dx[30 * 41 + 20], -0.6f * 5.0f);
  EXPECT_FLOAT_EQ(field.dy[30 * 41 + 20], 0.8f * 5.0f);
}

TEST(BandStretch, OverlappingBandsCompose) {
  BandStretchParams p = upright_band_params();
  const Band first{0.0f, 10.0f, 20.0f, 30.0f, 4.0f};
  const Band second{12.0f, 14.0f, 40.0f, 50.0f, 3.0f};
  const DisplacementField field = band_stretch_field(std::vector{first, second}, p);
  // Row 12 → 16 by the first band, 16 lies in the second band's stripe → 19.
  EXPECT_FLOAT_EQ(band_dy_at(field, 20, 12), 7.0f);
  // In reverse order row 12 sits on the outer limit of the 12 … 50 band and stays put, then the
  // other band moves it to 16. The displacement is 4 instead of 7, so the order of the list
  // matters.
  const DisplacementField swapped = band_stretch_field(std::vector{second, first}, p);
  EXPECT_NE(band_dy_at(swapped, 20, 12), 7.0f);
}

TEST(BandStretch, SideFadeRunsFromTheRegionEdgeToTheFace) {
  BandStretchParams p = upright_band_params();
  // Column 0 is now image column 100. Column 5 is 105, halfway between the region edge at 100 and
  // the face edge at 110, hence the factor 0.5.
  p.roi_left = 100;
  p.roi_left_f = 100.0f;
  p.roi_right_f = 140.0f;
  p.face_left = 110.0f;
  p.face_right = 130.0f;
  p.span_left = 10.0f;
  p.span_right = 10.0f;
  const std::vector<Band> bands{Band{-10.0f, -5.0f, 100.0f, 110.0f, 2.0f}};
  const DisplacementField field = band_stretch_field(bands, p);
  struct Case {
    std::size_t column;
    float factor;
  };
  for (const Case c : {Case{0, 0.0f}, Case{5, 0.5f}, Case{10, 1.0f}, Case{20, 1.0f}, Case{30, 1.0f}, Case{35, 0.5f},
                       Case{40, 0.0f}})
    EXPECT_FLOAT_EQ(band_dy_at(field, c.column, 30), 2.0f * c.factor) << c.column;
}

}  // namespace
}  // namespace engine
