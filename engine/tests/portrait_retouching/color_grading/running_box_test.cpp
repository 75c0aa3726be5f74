// The running box means' vector kernel against the plain one: the same floats along rows and down columns
// for planes whose widths and heights leave partial blocks and vector tails, radii from none to beyond the
// plane, on one thread and on eight.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/running_box.h"

namespace engine {
namespace {

struct PlaneCase {
  std::size_t width;
  std::size_t height;
  std::size_t radius;
};

constexpr PlaneCase kPlanes[] = {
    {1, 1, 0},   {3, 9, 1},    {16, 8, 2},  {17, 7, 3},   {31, 15, 0},   {32, 16, 40},
    {33, 17, 8}, {47, 25, 12}, {5, 64, 2},  {64, 5, 70},  {211, 43, 10}, {16, 1, 3},
};

using BoxPass = void (*)(RunningBoxKernel, const float*, float*, std::size_t, std::size_t, std::size_t);

// The first index at which the kernels' planes differ in their bits, or -1.
std::ptrdiff_t first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

TEST(RunningBox, TheVectorKernelGivesThePlainKernelsFloatsEverywhere) {
  if (!running_box_kernel_available(RunningBoxKernel::avx2)) GTEST_SKIP() << "this processor runs no AVX2";
  const std::pair<const char*, BoxPass> passes[] = {{"rows", &running_box_rows_by},
                                                    {"columns", &running_box_columns_by}};
  for (const PlaneCase& plane_case : kPlanes) {
    const std::size_t count = plane_case.width * plane_case.height;
    const std::vector<float> plane = testing::noise_plane(count, static_cast<uint32_t>(count + plane_case.radius));
    for (const auto& [name, pass] : passes) {
      std::vector<float> plain(count, -1.0f);
      pass(RunningBoxKernel::plain, plane.data(), plain.data(), plane_case.width, plane_case.height,
           plane_case.radius);
      for (const int threads : {1, 8}) {
        std::vector<float> vector(count, -1.0f);
        tbb::task_arena arena(threads);
        arena.execute([&] {
          pass(RunningBoxKernel::avx2, plane.data(), vector.data(), plane_case.width, plane_case.height,
               plane_case.radius);
        });
        EXPECT_EQ(first_difference(vector, plain), -1)
            << name << " of " << plane_case.width << " x " << plane_case.height << ", radius " << plane_case.radius
            << ", " << threads << " threads";
      }
    }
  }
}

TEST(RunningBox, EachKernelGivesTheMeanOfTheClippedWindow) {
  // 19 × 11, radius 3: a value at each position is the mean of the samples within 3 of it on its line.
  const std::size_t width = 19;
  const std::size_t height = 11;
  const std::vector<float> plane = testing::noise_plane(width * height, 4);
  for (const RunningBoxKernel kernel : {RunningBoxKernel::plain, RunningBoxKernel::avx2}) {
    if (!running_box_kernel_available(kernel)) continue;
    std::vector<float> rows(plane.size());
    std::vector<float> columns(plane.size());
    running_box_rows_by(kernel, plane.data(), rows.data(), width, height, 3);
    running_box_columns_by(kernel, plane.data(), columns.data(), width, height, 3);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        double across = 0.0;
        double down = 0.0;
        const std::size_t x0 = x < 3 ? 0 : x - 3;
        const std::size_t y0 = y < 3 ? 0 : y - 3;
        const std::size_t x1 = std::min(x + 3, width - 1);
        const std::size_t y1 = std::min(y + 3, height - 1);
        for (std::size_t i = x0; i <= x1; ++i) across += plane[y * width + i];
        for (std::size_t j = y0; j <= y1; ++j) down += plane[j * width + x];
        EXPECT_NEAR(rows[y * width + x], across / static_cast<double>(x1 - x0 + 1), 1e-6) << x << ", " << y;
        EXPECT_NEAR(columns[y * width + x], down / static_cast<double>(y1 - y0 + 1), 1e-6) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace engine
