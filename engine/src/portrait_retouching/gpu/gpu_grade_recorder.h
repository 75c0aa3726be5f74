// The grading chain's pass recorder: the ping-pong pair of working-form images (every pass reads the
// current one and writes the spare, then the two swap), the open recording, and the chain's small
// buffers. Only the Vulkan backend builds it.
#pragma once

#include <bit>
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/gpu_buffer.h"
#include "gpu/gpu_recording.h"
#include "gpu/pipeline_set.h"
#include "image/working_rgb.h"

namespace engine {

class GradeRecorder {
 public:
  GradeRecorder(GpuDevice& device, const GpuPipelineSet& pipelines, uint32_t width, uint32_t height,
                SharedGpuBuffer current, SharedGpuBuffer spare);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t pixels() const { return width_ * height_; }
  const SharedGpuBuffer& current() const { return current_; }
  const SharedGpuBuffer& spare() const { return spare_; }
  void swap() { std::swap(current_, spare_); }

  GpuRecording& recording() { return *recording_; }
  // The pipeline of the label; the chain checks its groups before recording.
  const CompiledPipeline& pipeline(std::string_view label) const;

  // A uniform buffer holding the words.
  SharedGpuBuffer uniform(std::span<const uint32_t> words, const std::string& label);
  // A storage buffer holding the values.
  SharedGpuBuffer storage(std::span<const uint32_t> values, const std::string& label);
  // A plane of one float a pixel, written by a pass.
  SharedGpuBuffer plane(const std::string& label);

  // Drops the recording (after its own submission) and opens a new one.
  void restart();
  // Submits what is recorded, waits for the device and opens a new recording. "GPU 同步失败".
  std::expected<void, std::string> submit_and_wait();
  // Copies the current image into the staging buffer, submits and reads it back. "GPU readback 失败",
  // "GPU readback 映射失败: <error>", "gpu pipe: <conversion error>".
  std::expected<WorkingRgb, std::string> read_current(const SharedGpuBuffer& staging);

 private:
  GpuDevice& device_;
  const GpuPipelineSet& pipelines_;
  uint32_t width_;
  uint32_t height_;
  SharedGpuBuffer current_;
  SharedGpuBuffer spare_;
  std::unique_ptr<GpuRecording> recording_;
};

// The width and height words every small uniform of the chain starts with, then two more.
std::array<uint32_t, 4> grade_uniform_words(uint32_t width, uint32_t height, uint32_t third, uint32_t fourth);

// A float as the uniform word that carries it to a shader.
inline uint32_t uniform_word(float v) { return std::bit_cast<uint32_t>(v); }

}  // namespace engine
