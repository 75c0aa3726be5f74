// Images and helpers of the colour pass tests.
#pragma once

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "image/working_rgb.h"

namespace engine::testing {

// Every pixel the same colour.
inline WorkingRgb uniform_working(uint32_t width, uint32_t height, Rgb3f colour) {
  WorkingRgb image{{}, width, height};
  for (size_t i = 0; i < size_t{width} * height; ++i) image.data.insert(image.data.end(), colour.begin(), colour.end());
  return image;
}

// Varied colours (some above 1) from a small linear congruential sequence.
inline WorkingRgb varied_working(uint32_t width, uint32_t height) {
  WorkingRgb image{{}, width, height};
  uint32_t state = 12345u;
  image.data.resize(size_t{width} * height * 3);
  for (float& v : image.data) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 1.2f;
  }
  return image;
}

inline Rgb3f pass_pixel_at(const WorkingRgb& image, uint32_t x, uint32_t y) {
  const float* p = image.data.data() + (size_t{y} * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// The pass run inside an arena of `threads` threads.
inline WorkingRgb run_with_threads(int threads, const std::function<WorkingRgb()>& pass) {
  tbb::task_arena arena(threads);
  return arena.execute([&] { return pass(); });
}

// pass(image): an empty image comes back empty, and one and eight threads agree bit for bit.
template <class Pass>
void expect_empty_and_thread_count_free(const Pass& pass, const WorkingRgb& image) {
  EXPECT_TRUE(pass(WorkingRgb{{}, 0, 5}).data.empty());
  const auto run = [&] { return pass(image); };
  EXPECT_EQ(run_with_threads(1, run).data, run_with_threads(8, run).data);
}

}  // namespace engine::testing
