// flow_warp_row against a pixel-by-pixel reference on random images and flows: the bytes must be identical,
// whatever loop computes them. The flows mix small and wide displacements, whole-pixel and edge positions,
// positions outside the image and non-finite values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "portrait_retouching/orchestration/flow_warp.h"

namespace engine {
namespace {

// One pixel at a time, every value formed in the order the row warp documents.
std::vector<uint8_t> reference_row(const Rgb8Image& source, const DenseFlow& flow, uint32_t y) {
  std::vector<uint8_t> out(std::size_t{source.width} * 3);
  const float last_x = static_cast<float>(source.width - 1);
  const float last_y = static_cast<float>(source.height - 1);
  for (uint32_t x = 0; x < source.width; ++x) {
    const std::size_t k = (std::size_t{y} * source.width + x) * 2;
    const float sx = std::min(std::max(0.0f, static_cast<float>(x) + flow.values[k]), last_x);
    const float sy = std::min(std::max(0.0f, static_cast<float>(y) + flow.values[k + 1]), last_y);
    const auto x0 = static_cast<uint32_t>(sx);
    const auto y0 = static_cast<uint32_t>(sy);
    const uint32_t x1 = std::min(x0 + 1, source.width - 1);
    const uint32_t y1 = std::min(y0 + 1, source.height - 1);
    const float fx = sx - static_cast<float>(x0);
    const float fy = sy - static_cast<float>(y0);
    auto s = [&](uint32_t px, uint32_t py, int c) {
      return static_cast<float>(source.pixels[(std::size_t{py} * source.width + px) * 3 + static_cast<std::size_t>(c)]);
    };
    for (int c = 0; c < 3; ++c) {
      const float v = ((s(x0, y0, c) * (1.0f - fx) * (1.0f - fy) + s(x1, y0, c) * fx * (1.0f - fy)) +
                       s(x0, y1, c) * (1.0f - fx) * fy) +
                      s(x1, y1, c) * fx * fy;
      out[std::size_t{x} * 3 + static_cast<std::size_t>(c)] = static_cast<uint8_t>(std::min(std::max(v, 0.0f), 255.0f));
    }
  }
  return out;
}

// A displacement for pixel (x, y) of a width × height image along one axis: mostly fractional, with whole
// pixels, exact edges, positions beyond either edge and non-finite values mixed in.
float random_displacement(std::mt19937& rng, uint32_t at, uint32_t extent) {
  const float span = static_cast<float>(extent);
  const float here = static_cast<float>(at);
  switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
    case 0: return std::uniform_real_distribution<float>(-2.0f * span, 2.0f * span)(rng);
    case 1: return static_cast<float>(std::uniform_int_distribution<int>(-3, 3)(rng));
    case 2: return -here;                                // exactly the first pixel
    case 3: return span - 1.0f - here;                   // exactly the last pixel
    case 4: return span - 1.0f - here - 0.5f;            // between the last two
    case 5: return span - 1.0f - here + 1e-3f;           // just past the last
    case 6: return -here - 1e-3f;                        // just before the first
    case 7: return std::uniform_int_distribution<int>(0, 1)(rng) ? 1e30f : -1e30f;
    case 8: return std::uniform_int_distribution<int>(0, 1)(rng) ? std::numeric_limits<float>::infinity()
                                                                 : -std::numeric_limits<float>::infinity();
    case 9: return std::numeric_limits<float>::quiet_NaN();
    default: return std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng);
  }
}

struct RandomWarp {
  Rgb8Image source;
  DenseFlow flow;
};

RandomWarp random_warp(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  RandomWarp warp{{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3)},
                  {std::vector<float>(std::size_t{width} * height * 2), width, height}};
  std::uniform_int_distribution<int> byte(0, 255);
  // Noise with saturated values now and then (255 · the sum of the weights may round above 255), and flat
  // 4 × 4 tiles in every other tile column: where the four corners are equal the sum lands on or a rounding
  // step below a whole value, so the order of every product decides the truncated byte.
  for (uint8_t& b : warp.source.pixels) b = static_cast<uint8_t>(byte(rng) < 64 ? 255 : byte(rng));
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if ((x / 4) % 2 == 0)
        for (std::size_t c = 0; c < 3; ++c)
          warp.source.pixels[(std::size_t{y} * width + x) * 3 + c] = static_cast<uint8_t>(37 * (x / 4) + 91 * (y / 4) + 53 * c);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t k = (std::size_t{y} * width + x) * 2;
      warp.flow.values[k] = random_displacement(rng, x, width);
      warp.flow.values[k + 1] = random_displacement(rng, y, height);
    }
  return warp;
}

struct WarpSize {
  uint32_t width;
  uint32_t height;
};

// Single pixels, single rows and columns, widths around every block length a row loop may use, and a wide
// image whose rows span many blocks.
constexpr WarpSize kSizes[] = {{1, 1},  {2, 1},  {1, 6},  {3, 2},   {7, 3},   {8, 4},   {9, 2},   {15, 3},
                               {16, 5}, {17, 4}, {31, 2}, {33, 3},  {63, 2},  {64, 3},  {65, 5},  {127, 2},
                               {129, 3}, {200, 7}, {1000, 3}, {509, 61}};

constexpr FlowWarpKernel kKernels[] = {FlowWarpKernel::plain, FlowWarpKernel::avx2};

TEST(FlowWarpRows, EveryKernelMatchesThePixelByPixelReferenceOnRandomFlows) {
  for (const FlowWarpKernel kernel : kKernels) {
    if (!flow_warp_kernel_available(kernel)) {
      std::printf("kernel %d not available here\n", static_cast<int>(kernel));
      continue;
    }
    uint32_t seed = 1;
    for (const WarpSize size : kSizes) {
      const RandomWarp warp = random_warp(size.width, size.height, seed++);
      for (uint32_t y = 0; y < size.height; ++y) {
        std::vector<uint8_t> row(std::size_t{size.width} * 3, 0xA5);
        flow_warp_row_by(kernel, warp.source, warp.flow, y, row);
        ASSERT_EQ(row, reference_row(warp.source, warp.flow, y))
            << "kernel " << static_cast<int>(kernel) << ", " << size.width << " × " << size.height << ", row " << y;
      }
    }
  }
}

// Rows whose positions all fall on the last pixels of the image, where loads of two neighbouring pixels
// would reach past the end of the source.
TEST(FlowWarpRows, EveryKernelMatchesTheReferenceAtTheEndOfTheSource) {
  for (const FlowWarpKernel kernel : kKernels) {
    if (!flow_warp_kernel_available(kernel)) continue;
    for (const WarpSize size : {WarpSize{3, 1}, WarpSize{8, 1}, WarpSize{9, 2}, WarpSize{40, 3}}) {
      RandomWarp warp = random_warp(size.width, size.height, 7);
      for (uint32_t y = 0; y < size.height; ++y)
        for (uint32_t x = 0; x < size.width; ++x) {
          const std::size_t k = (std::size_t{y} * size.width + x) * 2;
          warp.flow.values[k] = static_cast<float>(size.width) - 1.0f - static_cast<float>(x) - 0.25f * static_cast<float>(x % 3);
          warp.flow.values[k + 1] = static_cast<float>(size.height) - static_cast<float>(y) - 0.5f * static_cast<float>(x % 4);
        }
      for (uint32_t y = 0; y < size.height; ++y) {
        std::vector<uint8_t> row(std::size_t{size.width} * 3);
        flow_warp_row_by(kernel, warp.source, warp.flow, y, row);
        ASSERT_EQ(row, reference_row(warp.source, warp.flow, y))
            << "kernel " << static_cast<int>(kernel) << ", " << size.width << " × " << size.height << ", row " << y;
      }
    }
  }
}

TEST(FlowWarpRows, WholeImageOfASmoothFlowMatchesTheReference) {
  constexpr uint32_t kWidth = 301;
  constexpr uint32_t kHeight = 67;
  RandomWarp warp = random_warp(kWidth, kHeight, 99);
  // A swirl that carries the border pixels past the edges, as a body flow near the frame does.
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t k = (std::size_t{y} * kWidth + x) * 2;
      warp.flow.values[k] = 9.5f * std::sin(static_cast<float>(y) * 0.11f);
      warp.flow.values[k + 1] = 7.25f * std::cos(static_cast<float>(x) * 0.07f);
    }
  // The warp reads the 8-bit form of the working image and hands its rows back as a working image.
  const WorkingRgb working = working_rgb_from_rgb8(warp.source);
  const auto source = working_rgb_to_rgb8(working);
  ASSERT_TRUE(source);
  Rgb8Image expected{kWidth, kHeight, {}};
  for (uint32_t y = 0; y < kHeight; ++y) {
    const std::vector<uint8_t> row = reference_row(*source, warp.flow, y);
    expected.pixels.insert(expected.pixels.end(), row.begin(), row.end());
  }
  EXPECT_EQ(flow_warp(working, warp.flow, kWidth, kHeight).data, working_rgb_from_rgb8(expected).data);
}

}  // namespace
}  // namespace engine
