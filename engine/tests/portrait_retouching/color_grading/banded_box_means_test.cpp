// Banded window means against the summed-area table they replace: the same floats for every plane shape,
// band edge and radius, and every element taken once; the self-guided filter on them against the filter
// made of the table's means one plane at a time.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "portrait_retouching/color_grading/banded_box_means.h"
#include "portrait_retouching/color_grading/grading_filter_kernels.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_equalizer.h"

namespace engine {
namespace {

struct PlaneShape {
  uint32_t width;
  uint32_t height;
  uint32_t radius;
};

constexpr auto kBand = static_cast<uint32_t>(banded_box_detail::kBandColumns);

// Single pixels and lines, planes narrower than a band, band edges on and off the prefix stops, windows
// wider than the band, and radii beyond the plane.
constexpr std::array kShapes = {
    PlaneShape{1, 1, 0},          PlaneShape{1, 9, 3},           PlaneShape{9, 1, 2},
    PlaneShape{15, 4, 1},         PlaneShape{kBand - 1, 5, 2},   PlaneShape{kBand, 3, 0},
    PlaneShape{kBand + 1, 9, 4},  PlaneShape{2 * kBand + 2, 17, 8}, PlaneShape{2 * kBand + 22, 40, 66},
    PlaneShape{3 * kBand, 3, 700}, PlaneShape{17, 29, 1000},
};

// Large values along the top rows and left columns and small ones elsewhere, of both signs and with signed
// zeros: the small windows' sums are differences of large table entries, so the table's doubles reach the
// means' floats, and sums taken in another order round to other means.
std::vector<float> uneven_plane(uint32_t width, uint32_t height, uint32_t seed) {
  std::vector<float> plane = testing::noise_plane(std::size_t{width} * height, seed, -1.0f, 1.0f);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float& v = plane[std::size_t{y} * width + x];
      v *= y < 2 || x % 40 < 3 ? 1.0e7f : 1.0e-3f;
      if ((x + 3 * y) % 13 == 0) v = (x + y) % 2 == 0 ? 0.0f : -0.0f;
    }
  }
  return plane;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(BandedBoxMeans, EachPlaneGetsTheTablesMeansBitForBitAndEveryElementOnce) {
  tbb::task_arena arena(4);
  for (const PlaneShape& shape : kShapes) {
    const std::size_t count = std::size_t{shape.width} * shape.height;
    const std::vector<float> first = uneven_plane(shape.width, shape.height, 3);
    const std::vector<float> second = testing::noise_plane(count, 11);
    std::vector<float> first_means(count, NAN);
    std::vector<float> second_means(count, NAN);
    std::vector<int> taken(count, 0);
    arena.execute([&] {
      banded_box_means<2>(
          shape.width, shape.height, shape.radius,
          [&](std::size_t i) { return std::array<float, 2>{first[i], second[i]}; },
          [&](std::size_t i, const std::array<float, 2>& means) {
            first_means[i] = means[0];
            second_means[i] = means[1];
            ++taken[i];
          });
    });
    const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) + " r" +
                              std::to_string(shape.radius);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), 1), static_cast<std::ptrdiff_t>(count)) << where;
    EXPECT_TRUE(same_bits(first_means, box_mean_integral(first, count, shape.width, shape.height, shape.radius)))
        << where;
    EXPECT_TRUE(same_bits(second_means, box_mean_integral(second, count, shape.width, shape.height, shape.radius)))
        << where;
  }
}

// The filter as the table's means give it, one plane after another.
std::vector<float> table_guided_filter_self(const std::vector<float>& plane, uint32_t width, uint32_t height,
                                            uint32_t radius, float eps) {
  const std::size_t count = plane.size();
  std::vector<float> squares(count);
  for (std::size_t i = 0; i < count; ++i) squares[i] = plane[i] * plane[i];
  const std::vector<float> mean_i = box_mean_integral(plane, count, width, height, radius);
  const std::vector<float> mean_ii = box_mean_integral(squares, count, width, height, radius);
  std::vector<float> a(count);
  std::vector<float> b(count);
  guided_coefficients(mean_i, mean_ii, eps, a, b);
  const std::vector<float> mean_a = box_mean_integral(a, count, width, height, radius);
  const std::vector<float> mean_b = box_mean_integral(b, count, width, height, radius);
  std::vector<float> out(count);
  guided_output(plane, mean_a, mean_b, out);
  return out;
}

TEST(SelfGuidedFilter, GivesTheFilterOfTheTablesMeansBitForBitWhateverTheShape) {
  for (const PlaneShape& shape : kShapes) {
    const std::size_t count = std::size_t{shape.width} * shape.height;
    std::vector<float> plane = uneven_plane(shape.width, shape.height, 5);
    for (float& v : plane) v = std::fabs(v);
    EXPECT_TRUE(same_bits(guided_filter_self(plane, count, shape.width, shape.height, shape.radius, 1e-4f),
                          table_guided_filter_self(plane, shape.width, shape.height, shape.radius, 1e-4f)))
        << shape.width << "x" << shape.height << " r" << shape.radius;
  }
}

TEST(SelfGuidedFilter, AMapOfAnotherSizeThanItsShapeGivesZeros) {
  const std::vector<float> plane(12, 0.5f);
  const std::vector<float> out = guided_filter_self(plane, 12, 4, 4, 1, 1e-4f);
  EXPECT_EQ(out, std::vector<float>(12, 0.0f));
}

}  // namespace
}  // namespace engine
