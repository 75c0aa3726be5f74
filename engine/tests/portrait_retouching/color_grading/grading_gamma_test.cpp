// The table power behind the grading's encoding and decoding: within half a float step of the true power
// (and a few subnormals where the result underflows) (a table of points and a dense sweep of bit patterns), the library's answers
// for subnormals and infinities, 0 for zero, negatives and NaN, and the exponent each table holds. The row
// forms give the scalar call's float in every lane and tail, out of range values and in place included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "portrait_retouching/color_grading/grading_gamma.h"
#include "portrait_retouching/color_grading/grading_math.h"

namespace engine {
namespace {

// Half a float step relative to the value (2^-24), with room for the rare case next to a halfway point.
constexpr double kRelativeBound = 6e-8;

double reference_pow(float v, float exponent) {
  return static_cast<double>(std::pow(static_cast<long double>(v), static_cast<long double>(exponent)));
}

// The error of `got` beside the reference power, in units of the bound: relative to the value, plus a few
// of the smallest subnormals where the float result underflows; an overflow must give infinity.
double error_in_bounds(float got, double want) {
  const float want_float = static_cast<float>(want);
  if (std::isinf(want_float)) return got == want_float ? 0.0 : std::numeric_limits<double>::infinity();
  const double allowed = want * kRelativeBound + 4.0 * std::numeric_limits<float>::denorm_min();
  return std::fabs(static_cast<double>(got) - want) / allowed;
}

// The largest error in units of the bound over every `stride`-th float from `low` to `high`.
double worst_error_in_bounds(const GammaTable& table, float low, float high, std::uint32_t stride) {
  double worst = 0.0;
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(low); bits <= std::bit_cast<std::uint32_t>(high);
       bits += stride) {
    const float v = std::bit_cast<float>(bits);
    worst = std::max(worst, error_in_bounds(table(v), reference_pow(v, table.exponent())));
  }
  return worst;
}

TEST(GradingGamma, TablesHoldTheGradingExponents) {
  EXPECT_EQ(grading_encode_table().exponent(), 0.5555556f);
  EXPECT_EQ(grading_decode_table().exponent(), 1.8f);
}

TEST(GradingGamma, PointsMatchPowWithinTheBound) {
  const float points[] = {1.0f,   2.0f,    0.5f,      0.25f,   0.18f,        0.3f,      0.5019608f,
                          0.999f, 1.0001f, 1.0397539f, 1.05f,  1.9999999f,   0.0001f,   1.0f / 65535.0f,
                          1e-20f, 3e-38f,  1.5e-38f,  4096.0f, 123456.789f,  1e30f,     0.7071068f};
  for (const GammaTable* table : {&grading_encode_table(), &grading_decode_table()}) {
    for (const float v : points) {
      EXPECT_LE(error_in_bounds((*table)(v), reference_pow(v, table->exponent())), 1.0)
          << "v = " << v << ", exponent " << table->exponent();
    }
    EXPECT_EQ((*table)(1.0f), 1.0f);
  }
}

TEST(GradingGamma, DenseSweepsMatchPowWithinTheBound) {
  // The encoding, the decoding, a small vibrance and the contrast curve's exponents at its ends and between.
  const GammaTable vibrance(0.1f);
  const GammaTable contrast_low(0.5f);
  const GammaTable contrast_mid(1.2345f);
  const GammaTable contrast_high(2.0f);
  for (const GammaTable* table :
       {&grading_encode_table(), &grading_decode_table(), &vibrance, &contrast_low, &contrast_mid, &contrast_high}) {
    // Every seventh float of one octave (the mantissa table whole), then a sweep of the octaves from far
    // below one 16-bit level to far beyond white, the decoding's underflow and overflow included.
    EXPECT_LE(worst_error_in_bounds(*table, 1.0f, 2.0f, 7), 1.0) << "exponent " << table->exponent();
    EXPECT_LE(worst_error_in_bounds(*table, 1e-30f, 1e30f, 4099), 1.0) << "exponent " << table->exponent();
  }
  // The encoding's ceiling of the normal range: 2^128^(1/1.8) is finite.
  EXPECT_LE(worst_error_in_bounds(grading_encode_table(), 1e30f, std::numeric_limits<float>::max(), 4099), 1.0);
}

TEST(GradingGamma, EveryLevelOfSixteenBitsIsFarWithinOneLevel) {
  // The error at each 16-bit level is under a hundredth of a level both ways.
  for (int level = 1; level <= 65535; ++level) {
    const float v = static_cast<float>(level) / 65535.0f;
    ASSERT_NEAR(grading_encode(v), reference_pow(v, 0.5555556f), 0.01 / 65535.0) << "level " << level;
    ASSERT_NEAR(grading_decode(v), reference_pow(v, 1.8f), 0.01 / 65535.0) << "level " << level;
  }
}

TEST(GradingGamma, EdgesTakeTheLibraryOrZero) {
  const float subnormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
  const float inf = std::numeric_limits<float>::infinity();
  for (const GammaTable* table : {&grading_encode_table(), &grading_decode_table()}) {
    EXPECT_EQ((*table)(subnormal), std::pow(subnormal, table->exponent()));
    EXPECT_EQ((*table)(inf), inf);
  }
  // Overflow of the decoding: like pow, infinity.
  EXPECT_EQ(grading_decode(1e30f), inf);
  for (const float v : {0.0f, -0.0f, -0.5f, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(grading_encode(v), 0.0f) << v;
    EXPECT_EQ(grading_decode(v), 0.0f) << v;
  }
}

// The same float, or a NaN where the scalar call gives one.
bool same_float(float got, float want) {
  return std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want) ||
         (std::isnan(got) && std::isnan(want));
}

float positive_power(const GammaTable& table, float v) { return v > 0.0f ? table(v) : 0.0f; }

// The index of the first value whose row result differs from the scalar call's, or -1; each row form is
// run both into another array and in place.
std::ptrdiff_t first_row_mismatch(const GammaTable& table, const std::vector<float>& values) {
  for (const bool positive_only : {false, true}) {
    std::vector<float> out(values.size(), -7.0f);
    std::vector<float> in_place = values;
    if (positive_only) {
      table.positive_power_row(values.data(), out.data(), values.size());
      table.positive_power_row(in_place.data(), in_place.data(), in_place.size());
    } else {
      table.power_row(values.data(), out.data(), values.size());
      table.power_row(in_place.data(), in_place.data(), in_place.size());
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const float want = positive_only ? positive_power(table, values[i]) : table(values[i]);
      if (!same_float(out[i], want) || !same_float(in_place[i], want)) return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

TEST(GradingGammaRows, DenseSweepsGiveTheScalarCallsFloatInEveryLane) {
  const GammaTable vibrance(0.1f);
  const GammaTable contrast_high(2.0f);
  for (const GammaTable* table : {&grading_encode_table(), &grading_decode_table(), &vibrance, &contrast_high}) {
    // Every fifth float of the octave below white and a sweep of every exponent from subnormals to beyond
    // the decoding's overflow, negatives with them; an odd count leaves a tail.
    std::vector<float> values;
    for (std::uint32_t bits = std::bit_cast<std::uint32_t>(0.5f); bits < std::bit_cast<std::uint32_t>(1.0f);
         bits += 5) {
      values.push_back(std::bit_cast<float>(bits));
    }
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 40009) {
      values.push_back(std::bit_cast<float>(bits));
      values.push_back(-std::bit_cast<float>(bits));
    }
    while (values.size() % 8 != 3) values.push_back(0.75f);
    EXPECT_EQ(first_row_mismatch(*table, values), -1) << "exponent " << table->exponent();
  }
}

TEST(GradingGammaRows, EveryLaneAndTailTakesItsOwnValueAndTheEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  const float edges[] = {0.0f,  -0.0f, -0.5f, std::numeric_limits<float>::denorm_min() * 1000.0f,
                         inf,   -inf,  std::numeric_limits<float>::quiet_NaN(), 1e30f,
                         std::numeric_limits<float>::max(), 1.0f};
  for (const GammaTable* table : {&grading_encode_table(), &grading_decode_table()}) {
    // Rows of every length up to two vectors and a tail, starting at every offset of a vector: distinct
    // values in each lane, then each edge value in each position.
    for (std::size_t length = 0; length <= 19; ++length) {
      for (std::size_t offset = 0; offset < 8; ++offset) {
        std::vector<float> values(offset + length);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.05f + 0.37f * static_cast<float>(i);
        const std::vector<float> row(values.begin() + static_cast<std::ptrdiff_t>(offset), values.end());
        ASSERT_EQ(first_row_mismatch(*table, row), -1) << "length " << length << ", offset " << offset;
        for (std::size_t at = 0; at < length; ++at) {
          for (const float edge : edges) {
            std::vector<float> edged = row;
            edged[at] = edge;
            ASSERT_EQ(first_row_mismatch(*table, edged), -1)
                << "length " << length << ", offset " << offset << ", " << edge << " at " << at;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine
