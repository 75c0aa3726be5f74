/*
 * Keeps the open recording that the grading passes append to and the two image buffers they
 * alternate between. Uniforms and small storage buffers are uploaded through the open recording,
 * while planes are created directly on the device. `submit_and_wait` and `read_current` both
 * finish that recording and replace it with a new one, so a reference taken from `recording()`
 * earlier must not be used after either call. The image buffers survive the change, which lets a
 * chain continue across several submissions.
 */
#include "portrait_retouching/gpu/gpu_grade_recorder.h"

#include <algorithm>
#include <array>

#include "gpu/gpu_device.h"

namespace engine {

GradeRecorder::GradeRecorder(GpuDevice& device, const GpuPipelineSet& pipelines, uint32_t width, uint32_t height,
                             SharedGpuBuffer current, SharedGpuBuffer spare)
    : device_(device),
      pipelines_(pipelines),
      width_(width),
      height_(height),
      current_(std::move(current)),
      spare_(std::move(spare)),
      recording_(std::make_unique<GpuRecording>(device)) {}

const CompiledPipeline& GradeRecorder::pipeline(std::string_view label) const { return *pipelines_.find(label); }

SharedGpuBuffer GradeRecorder::uniform(std::span<const uint32_t> words, const std::string& label) {
  return recording_->upload_new(std::as_bytes(words), GpuBufferKind::uniform, label);
}

SharedGpuBuffer GradeRecorder::storage(std::span<const uint32_t> values, const std::string& label) {
  return recording_->upload_new(std::as_bytes(values), GpuBufferKind::input_storage, label);
}

SharedGpuBuffer GradeRecorder::plane(const std::string& label) {
  return GpuBuffer::create(device_, uint64_t{pixels()} * sizeof(float), GpuBufferKind::output_storage, label);
}

void GradeRecorder::restart() { recording_ = std::make_unique<GpuRecording>(device_); }

// The new recording is opened before the wait, so the recorder has a usable one even when the wait
// fails.
std::expected<void, std::string> GradeRecorder::submit_and_wait() {
  recording_->submit();
  restart();
  if (!device_.wait_idle()) return std::unexpected(std::string("GPU 同步失败"));
  return {};
}

std::expected<WorkingRgb, std::string> GradeRecorder::read_current(const SharedGpuBuffer& staging) {
  const uint64_t bytes = uint64_t{pixels()} * 12;
  recording_->stage_into(current_, staging, bytes);
  auto values = recording_->submit_and_read(staging);
  // Restarts before looking at the result, so a failed read-back does not leave a spent recording
  // behind.
  restart();
  if (!values) return std::unexpected(std::move(values.error()));
  // Cuts off anything a larger staging buffer may have returned beyond the image: 10×10 pixels
  // keep 300 floats. The minimum stops a short result from being padded with zeros, so the
  // conversion receives its true length.
  values->resize(std::min<std::size_t>(values->size(), std::size_t{pixels()} * 3));
  auto image = gpu_prophoto_to_working_rgb(*values, width_, height_);
  if (!image) return std::unexpected("gpu pipe: " + image.error());
  return image;
}

std::array<uint32_t, 4> grade_uniform_words(uint32_t width, uint32_t height, uint32_t third, uint32_t fourth) {
  return {width, height, third, fourth};
}

}  // namespace engine
