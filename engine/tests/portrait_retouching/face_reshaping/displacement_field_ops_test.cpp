/*
 * Checks the arithmetic on displacement fields: adding two optional fields over the rectangle that
 * encloses both, scaling a field by weights, and resampling a map through a field. Fields are
 * row-major rectangles placed by x0 and y0, so image positions are translated to cell indices
 * before comparing. Ramp inputs give neighbouring cells different values, so a value taken from
 * the wrong row or column is noticed.
 */
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Cell k holds (dx + 0.01 k, dy − 0.02 k): in a field five wide, row 1 column 2 is k = 7, so
// starting values 0.7 and −1.3 become 0.77 and −1.44.
DisplacementField field_ops_filled(int32_t x0, int32_t y0, std::size_t width, std::size_t height, float dx, float dy) {
  DisplacementField field;
  field.x0 = x0;
  field.y0 = y0;
  field.width = width;
  field.height = height;
  field.dx.resize(width * height);
  field.dy.resize(width * height);
  for (std::size_t k = 0; k < width * height; ++k) {
    field.dx[k] = dx + 0.01f * static_cast<float>(k);
    field.dy[k] = dy - 0.02f * static_cast<float>(k);
  }
  return field;
}

TEST(DisplacementFieldOps, AbsentPlusPresentIsThePresentField) {
  const DisplacementField present = field_ops_filled(3, 4, 5, 2, 0.7f, -1.3f);
  // One absent side acts as zero and yields the other operand unchanged, rectangle included; two
  // absent sides stay absent instead of becoming an empty field.
  EXPECT_EQ(add_displacement_fields(std::nullopt, present), present);
  EXPECT_EQ(add_displacement_fields(present, std::nullopt), present);
  EXPECT_FALSE(add_displacement_fields(std::nullopt, std::nullopt).has_value());
}

TEST(DisplacementFieldOps, DisjointRegionsGiveTheUnionRectangleWithAZeroGap) {
  const DisplacementField a = field_ops_filled(0, 0, 2, 2, 1.0f, 2.0f);
  // a covers columns 0–1 of rows 0–1 and b covers columns 5–6 of row 3, so the union is 7 × 4 and
  // row 2 belongs to neither.
  const DisplacementField b = field_ops_filled(5, 3, 2, 1, -1.0f, 3.0f);
  const auto sum = add_displacement_fields(a, b);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->x0, 0);
  EXPECT_EQ(sum->y0, 0);
  EXPECT_EQ(sum->width, 7u);
  EXPECT_EQ(sum->height, 4u);
  for (std::size_t j = 0; j < 4; ++j)
    for (std::size_t i = 0; i < 7; ++i) {
      const std::size_t k = j * 7 + i;
      float dx = 0.0f;
      float dy = 0.0f;
      if (j < 2 && i < 2) {
        dx = a.dx[j * 2 + i];
        dy = a.dy[j * 2 + i];
      } else if (j == 3 && i >= 5) {
        dx = b.dx[i - 5];
        dy = b.dy[i - 5];
      }
      EXPECT_EQ(sum->dx[k], dx) << j << "," << i;
      EXPECT_EQ(sum->dy[k], dy) << j << "," << i;
    }
}

TEST(DisplacementFieldOps, AFieldAddedToItselfDoubles) {
  const DisplacementField a = field_ops_filled(-2, 1, 3, 3, 0.5f, 0.25f);
  const auto sum = add_displacement_fields(a, a);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->x0, a.x0);
  EXPECT_EQ(sum->width, a.width);
  for (std::size_t k = 0; k < a.dx.size(); ++k) {
    // Exact comparison holds because adding a float to itself doubles it without rounding.
    EXPECT_EQ(sum->dx[k], 2.0f * a.dx[k]);
    EXPECT_EQ(sum->dy[k], 2.0f * a.dy[k]);
  }
}

// The value of a field at an image position, zero outside its rectangle.
float field_ops_value_at(const DisplacementField& field, const std::vector<float>& values, int32_t x, int32_t y) {
  if (x < field.x0 || y < field.y0) return 0.0f;
  const auto i = static_cast<std::size_t>(x - field.x0);
  const auto j = static_cast<std::size_t>(y - field.y0);
  return i < field.width && j < field.height ? values[j * field.width + i] : 0.0f;
}

TEST(DisplacementFieldOps, NestedAndOverlappingRegionsAddOnTheUnionRectangle) {
  struct Case {
    const char* name;
    DisplacementField a;
    DisplacementField b;
  };
  const Case cases[] = {
      {"second inside first", field_ops_filled(-3, 2, 9, 7, 0.5f, 1.0f), field_ops_filled(0, 4, 4, 3, -2.0f, 0.75f)},
      {"first inside second", field_ops_filled(1, 1, 2, 5, 3.0f, -1.0f), field_ops_filled(0, 0, 6, 8, 0.25f, 2.0f)},
      {"sharing an edge", field_ops_filled(0, 0, 5, 5, 1.0f, 1.0f), field_ops_filled(0, 0, 5, 2, 2.0f, -2.0f)},
      {"overlapping corners", field_ops_filled(0, 0, 4, 4, 1.0f, 0.5f), field_ops_filled(2, 3, 4, 4, -0.5f, 1.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sum = add_displacement_fields(c.a, c.b);
    ASSERT_TRUE(sum.has_value());
    // x1 and y1 are one past the last column and row. For the overlapping corners, x1 = max(0 + 4,
    // 2 + 4) = 6 and y1 = max(0 + 4, 3 + 4) = 7, a 6 × 7 union whose two uncovered corners must be
    // zero.
    const int32_t x1 = std::max(c.a.x0 + static_cast<int32_t>(c.a.width), c.b.x0 + static_cast<int32_t>(c.b.width));
    const int32_t y1 = std::max(c.a.y0 + static_cast<int32_t>(c.a.height), c.b.y0 + static_cast<int32_t>(c.b.height));
    EXPECT_EQ(sum->x0, std::min(c.a.x0, c.b.x0));
    EXPECT_EQ(sum->y0, std::min(c.a.y0, c.b.y0));
    EXPECT_EQ(sum->width, static_cast<std::size_t>(x1 - sum->x0));
    EXPECT_EQ(sum->height, static_cast<std::size_t>(y1 - sum->y0));
    for (int32_t y = sum->y0; y < y1; ++y)
      for (int32_t x = sum->x0; x < x1; ++x) {
        const std::size_t k = static_cast<std::size_t>(y - sum->y0) * sum->width + static_cast<std::size_t>(x - sum->x0);
        // A sum cell takes one float addition, with zero standing for a field that does not reach
        // it, so the test can demand exact equality.
        EXPECT_EQ(sum->dx[k], field_ops_value_at(c.a, c.a.dx, x, y) + field_ops_value_at(c.b, c.b.dx, x, y))
            << x << "," << y;
        EXPECT_EQ(sum->dy[k], field_ops_value_at(c.a, c.a.dy, x, y) + field_ops_value_at(c.b, c.b.dy, x, y))
            << x << "," << y;
      }
  }
}

TEST(DisplacementFieldOps, WeightsOfOnesKeepAndZerosClear) {
  const DisplacementField original = field_ops_filled(0, 0, 4, 3, 1.5f, -0.5f);
  DisplacementField kept = original;
  scale_field_by_mask(kept, std::vector<float>(12, 1.0f));
  EXPECT_EQ(kept, original);
  DisplacementField cleared = original;
  scale_field_by_mask(cleared, std::vector<float>(12, 0.0f));
  EXPECT_EQ(cleared.dx, std::vector<float>(12, 0.0f));
  EXPECT_EQ(cleared.dy, std::vector<float>(12, 0.0f));
  // Four weights for twelve cells: the cells that have a weight are scaled, and from cell 4 on the
  // field keeps its values.
  DisplacementField shortWeights = original;
  scale_field_by_mask(shortWeights, std::vector<float>(4, 0.0f));
  EXPECT_EQ(shortWeights.dx[3], 0.0f);
  EXPECT_EQ(shortWeights.dx[4], original.dx[4]);
}

TEST(DisplacementFieldOps, RemapShiftsLeftAndRepeatsTheLastColumn) {
  FloatGrid map(3, 5);
  for (std::size_t y = 0; y < 3; ++y)
    for (std::size_t x = 0; x < 5; ++x) map.at(y, x) = static_cast<float>(10 * y + x);
  DisplacementField shift;
  shift.x0 = 2;
  shift.y0 = 1;
  shift.width = 3;
  shift.height = 2;
  // A dx of 1 makes each region pixel read one column to its right: (1, 2) gets 13, (1, 3) gets
  // 14, and (1, 4) would read column 5, so it is held at column 4 and also gets 14. Pixels outside
  // the region, such as (1, 1), keep their value.
  shift.dx.assign(6, 1.0f);
  shift.dy.assign(6, 0.0f);
  const FloatGrid out = remap_map_through_field(map, shift);
  EXPECT_EQ(out.at(0, 2), 2.0f);
  EXPECT_EQ(out.at(1, 1), 11.0f);
  EXPECT_EQ(out.at(1, 2), 13.0f);
  EXPECT_EQ(out.at(1, 3), 14.0f);
  EXPECT_EQ(out.at(1, 4), 14.0f);
  EXPECT_EQ(out.at(2, 4), 24.0f);

  DisplacementField still = shift;
  still.dx.assign(6, 0.0f);
  EXPECT_EQ(remap_map_through_field(map, still).values, map.values);

  DisplacementField outward = shift;
  // Row 2 − 40 is held at row 0 while dx still moves column 2 to 3, which gives 3.
  outward.dy.assign(6, -40.0f);
  EXPECT_EQ(remap_map_through_field(map, outward).at(2, 2), 3.0f);
}

// A region whose samples land on its own pixels, to the left and above: each must read the map as it came in,
// not a value the same call has already written.
TEST(DisplacementFieldOps, RemapSamplesTheIncomingMapInsideItsOwnRegion) {
  FloatGrid map(4, 5);
  for (std::size_t y = 0; y < 4; ++y)
    for (std::size_t x = 0; x < 5; ++x) map.at(y, x) = static_cast<float>(10 * y + x);
  struct Case {
    const char* name;
    float dx;
    float dy;
  };
  for (const Case& c : {Case{"left", -1.0f, 0.0f}, Case{"up", 0.0f, -1.0f}}) {
    DisplacementField shift;
    shift.x0 = 1;
    shift.y0 = 1;
    shift.width = 4;
    shift.height = 3;
    shift.dx.assign(12, c.dx);
    shift.dy.assign(12, c.dy);
    const FloatGrid out = remap_map_through_field(map, shift);
    for (std::size_t y = 1; y < 4; ++y)
      for (std::size_t x = 1; x < 5; ++x) {
        // For the left case (1, 2) must be 11; an in-place pass from left to right would first
        // overwrite (1, 1) with 10 and then spread that along the row.
        const float expected = map.at(y - (c.dy < 0 ? 1 : 0), x - (c.dx < 0 ? 1 : 0));
        EXPECT_EQ(out.at(y, x), expected) << c.name << " at (" << y << ", " << x << ")";
      }
    for (std::size_t x = 0; x < 5; ++x) EXPECT_EQ(out.at(0, x), map.at(0, x)) << c.name << ": row 0 is outside";
  }
}

TEST(DisplacementFieldOps, RegionsPastTheMapNeverWriteOutside) {
  const FloatGrid map(2, 2, 1.0f);
  // The 4 × 4 region starts at (1, 1) of a 2 × 2 map, so one pixel is shared and fifteen cells lie
  // beyond the map; the output must keep the map's size.
  const DisplacementField past = field_ops_filled(1, 1, 4, 4, 0.0f, 0.0f);
  const FloatGrid out = remap_map_through_field(map, past);
  EXPECT_EQ(out.rows, 2u);
  EXPECT_EQ(out.values.size(), 4u);
}

}  // namespace
}  // namespace engine
