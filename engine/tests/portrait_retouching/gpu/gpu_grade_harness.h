// Runs passes of the grading chain on an uploaded image and reads the current image back.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "image/working_rgb.h"
#include "portrait_retouching/gpu/gpu_grade_recorder.h"

namespace engine::testing {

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
  auto out = recorder.read_current();
  EXPECT_TRUE(out) << (out ? "" : out.error());
  return out ? std::move(*out) : WorkingRgb{};
}

}  // namespace engine::testing
