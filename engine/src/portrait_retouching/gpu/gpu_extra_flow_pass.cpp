/*
 * Records the gather that turns slimming centres into a flow, leaving output creation, submission
 * and readback to the caller. It uploads its inputs into the caller's recording and adds one
 * dispatch with an element per pixel.
 */
#include "portrait_retouching/gpu/gpu_extra_flow_pass.h"

#include <array>

namespace engine {

void record_extra_flow_gather(GpuRecording& recording, const CompiledPipeline& pipeline,
                              std::span<const Center> centres, const FloatGrid* protect, uint32_t width,
                              uint32_t height, const SharedGpuBuffer& out, const ExtraGatherLabels& labels) {
  // The mask slot is bound even without a mask, so a single float fills it.
  static constexpr std::array<float, 1> kDummyMask{0.0f};
  auto centres_buffer = recording.upload_new(std::as_bytes(centres), GpuBufferKind::input_storage, labels.centers);
  auto mask = protect ? recording.upload_new(std::as_bytes(std::span(protect->values)), GpuBufferKind::input_storage,
                                             labels.mask)
                      : recording.upload_new(std::as_bytes(std::span(kDummyMask)), GpuBufferKind::input_storage,
                                             labels.mask_dummy);
  // The last word tells the shader whether the mask slot holds a real mask or the filler.
  const std::array<uint32_t, 4> params{width, height, static_cast<uint32_t>(centres.size()), protect ? 1u : 0u};
  auto params_buffer = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, labels.params);
  recording.dispatch(pipeline, {centres_buffer, mask, out, params_buffer}, width * height);
}

// No mask fits any flow. A given one must match in rows, columns and actual value count.
bool protect_fits_flow(const FloatGrid* protect, uint32_t width, uint32_t height) {
  return protect == nullptr || (protect->rows == height && protect->cols == width &&
                                protect->values.size() == std::size_t{width} * height);
}

}  // namespace engine
