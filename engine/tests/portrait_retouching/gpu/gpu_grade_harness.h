// A photo-like fixture, and passes of the grading chain run on it after an upload and read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/gpu_grade_params.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/gpu/gpu_grade_recorder.h"

namespace engine::testing {

// A photo-like fixture: smooth gradients with a bright disc, and noise over it.
inline WorkingRgb textured_image(uint32_t w, uint32_t h) {
  WorkingRgb image = noise_image(w, h, 11, 0.2f);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(w);
      const float fy = static_cast<float>(y) / static_cast<float>(h);
      const float disc = std::hypot(fx - 0.6f, fy - 0.4f) < 0.2f ? 0.5f : 0.0f;
      float* px = image.data.data() + (std::size_t{y} * w + x) * 3;
      px[0] += 0.3f * fx + disc;
      px[1] += 0.25f * fy + 0.8f * disc;
      px[2] += 0.1f + 0.2f * fx * fy + 0.6f * disc;
    }
  return image;
}

inline WorkingRgb run_grade_passes(const WorkingRgb& image, const std::function<void(GradeRecorder&)>& record) {
  auto guard = lock_gpu_context("");
  EXPECT_TRUE(guard);
  if (!guard) return {};
  const GpuComputeContext& gpu = ***guard;
  const uint64_t bytes = uint64_t{image.width} * image.height * 12;
  auto a = GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::resident_pixels, "A");
  auto b = GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::resident_pixels, "B");
  GradeRecorder recorder(*gpu.device, *gpu.pipelines, image.width, image.height, a, b);
  recorder.recording().upload(a, std::as_bytes(std::span(image.data)));
  record(recorder);
  auto out = recorder.read_current(GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::staging, "staging"));
  EXPECT_TRUE(out) << (out ? "" : out.error());
  return out ? std::move(*out) : WorkingRgb{};
}

// One grading pass that reads the packed parameter block (binding 2) and, with `curves`, the curve tables
// (binding 3), run alone on the image.
inline WorkingRgb run_block_pass(const WorkingRgb& image, std::string_view label, const ColorGradeParams& params,
                                 bool curves = false) {
  const auto block = pack_color_grade_block(params);
  std::vector<uint32_t> words(block.size() / 4);
  std::memcpy(words.data(), block.data(), block.size());
  std::vector<uint32_t> tables(params.curves.size());
  std::memcpy(tables.data(), params.curves.data(), params.curves.size() * sizeof(float));
  return run_grade_passes(image, [&](GradeRecorder& r) {
    if (curves) {
      r.recording().dispatch(r.pipeline(label),
                             {r.current(), r.spare(), r.uniform(words, "block"), r.storage(tables, "curves")},
                             r.pixels());
    } else {
      r.recording().dispatch(r.pipeline(label), {r.current(), r.spare(), r.uniform(words, "block")}, r.pixels());
    }
    r.swap();
  });
}

// Neutral grading values over a width × height image: identity calibration and white balance, identity
// curve tables.
inline ColorGradeParams neutral_grade_params(uint32_t width, uint32_t height) {
  ColorGradeParams p;
  p.width = width;
  p.height = height;
  p.calibration = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  p.curves.resize(kCurveTableCount * kCurveTableEntries);
  for (std::size_t k = 0; k < kCurveTableCount; ++k)
    for (std::size_t i = 0; i < kCurveTableEntries; ++i) p.curves[k * kCurveTableEntries + i] = static_cast<float>(i) / 255.0f;
  return p;
}

// A one-row image of the given pixels.
inline WorkingRgb pixel_row(const std::vector<std::array<float, 3>>& pixels) {
  WorkingRgb image{{}, static_cast<uint32_t>(pixels.size()), 1};
  for (const auto& px : pixels) image.data.insert(image.data.end(), px.begin(), px.end());
  return image;
}

// One edge case of a pass: its input row, how it sets the pass's values, and the least change it makes
// (0: none).
template <class Values>
struct PassCase {
  const char* name;
  std::vector<std::array<float, 3>> pixels;
  void (*set)(Values&);
  float least_move;
};

// The pass's output against its host port (given the pixel's index), each value within 1e-4 of the port's; the largest change from
// the input is at least `least_move`, or with 0 below `unchanged` (the float noise of the pass's round trips).
inline void expect_pass_matches_port(const char* name, const WorkingRgb& image, const WorkingRgb& gpu,
                                     const std::function<std::array<float, 3>(uint32_t pixel)>& port, float least_move,
                                     float unchanged) {
  ASSERT_EQ(gpu.data.size(), image.data.size()) << name;
  float moved = 0.0f;
  for (uint32_t x = 0; x < image.width * image.height; ++x) {
    const std::array<float, 3> expected = port(x);
    for (std::size_t i = 0; i < 3; ++i) {
      const float got = gpu.data[x * 3 + i];
      EXPECT_NEAR(got, expected[i], 1e-4f) << name << ", pixel " << x << " channel " << i;
      moved = std::max(moved, std::abs(got - image.data[x * 3 + i]));
    }
  }
  if (least_move > 0.0f) {
    EXPECT_GE(moved, least_move) << name;
  } else {
    EXPECT_LE(moved, unchanged) << name;
  }
}

}  // namespace engine::testing
