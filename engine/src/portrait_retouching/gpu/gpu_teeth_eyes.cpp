// The teeth and eye passes of the export chain: masked in-place passes for teeth, eye whites and irises,
// and the eye sharpening through a scratch image, all in one submission on the resident image.
#include <array>
#include <bit>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/gpu/gpu_resident.h"

namespace engine {
namespace {

// Travels in the last word of each region uniform, so the four pipelines all get the same value.
constexpr float kMaskThreshold = 0.01f;

// Borrowed pointers into the context's pipeline set; nothing here owns or frees them.
struct TeethEyePipelines {
  const CompiledPipeline* teeth = nullptr;
  const CompiledPipeline* white = nullptr;
  const CompiledPipeline* iris = nullptr;
  const CompiledPipeline* sharpen = nullptr;
};

// One 32-byte layout serves the in-place passes and the sharpening; only the meaning of the
// strength in word 6 changes. The box corners are inclusive, so x0 = 10 and x1 = 19 cover ten
// columns.
std::array<uint32_t, 8> region_params(uint32_t width, uint32_t height, const ResidentBox& roi, float degree) {
  return {width, height, roi.x0, roi.y0, roi.x1, roi.y1, std::bit_cast<uint32_t>(degree),
          std::bit_cast<uint32_t>(kMaskThreshold)};
}

// Records the passes and keeps every buffer they use.
class TeethEyeRecorder {
 public:
  // Device and image are held by reference and have to outlive the recorder; the passes write into
  // image.current itself.
  TeethEyeRecorder(GpuDevice& device, ResidentImage& image, uint32_t width, uint32_t height)
      : device_(device), recording_(device), image_(image), width_(width), height_(height) {}

  // The image is bound once for both reading and writing, so each pass works on what the one
  // recorded before it left. The dispatch is sized for the whole image, and the box reaches the
  // shader through the uniform.
  void in_place(const CompiledPipeline& pipeline, std::span<const float> mask, const std::string& mask_label,
                const ResidentBox& roi, float degree) {
    auto mask_buffer = upload(mask, GpuBufferKind::input_storage, mask_label);
    const auto params = region_params(width_, height_, roi, degree);
    auto params_buffer = upload(std::span<const uint32_t>(params), GpuBufferKind::uniform, "roi_eff");
    recording_.dispatch(pipeline, {image_.current, mask_buffer, params_buffer}, width_ * height_);
  }

  void sharpen(const CompiledPipeline& pipeline, const EyePassInput& eye, std::size_t index) {
    auto mask_buffer = upload(eye.sharpen_mask, GpuBufferKind::input_storage, fmt::format("es_m_{}", index));
    const uint64_t bytes = uint64_t{width_} * height_ * 12;
    // Each sharpened eye gets its own full-size scratch image: two eyes on a 24,000,000-pixel
    // photo hold 576,000,000 bytes until the caller clears the held list.
    auto scratch = GpuBuffer::create(device_, bytes, GpuBufferKind::output_storage, fmt::format("es_tmp_{}", index));
    const auto params = region_params(width_, height_, eye.roi, eye.sharpen_amount);
    auto params_buffer =
        upload(std::span<const uint32_t>(params), GpuBufferKind::uniform, fmt::format("es_u_{}", index));
    // The result goes to the scratch image, so the pass does not read neighbours it has already
    // sharpened.
    recording_.dispatch(pipeline, {image_.current, mask_buffer, scratch, params_buffer}, width_ * height_);
    // The copy takes the whole image, not just the box, so the shader has to fill the scratch
    // outside the box as well or those pixels would be lost.
    recording_.copy(scratch, image_.current, bytes);
    image_.held.push_back(std::move(scratch));
  }

  void submit() { recording_.submit(); }

 private:
  template <class T>
  SharedGpuBuffer upload(std::span<const T> values, GpuBufferKind kind, const std::string& label) {
    auto buffer = recording_.upload_new(std::as_bytes(values), kind, label);
    // The image shares ownership, so the buffer outlives this recorder, which is gone once the
    // passes are submitted without waiting.
    image_.held.push_back(buffer);
    return buffer;
  }

  GpuDevice& device_;
  GpuRecording recording_;
  ResidentImage& image_;
  uint32_t width_;
  uint32_t height_;
};

}  // namespace

std::expected<void, std::string> gpu_teeth_eyes_passes(const GpuComputeContext& context, ResidentImage& image,
                                                       uint32_t width, uint32_t height,
                                                       const std::optional<TeethPassInput>& teeth,
                                                       std::span<const EyePassInput> eyes) {
  if (!context.has_slot("teeth_eyes") || !context.device) return std::unexpected(std::string("teeth_eyes 不可用"));
  const TeethEyePipelines pipelines{context.pipelines->find("teeth_whiten_pp"), context.pipelines->find("eye_white_pp"),
                                    context.pipelines->find("eye_iris_pp"), context.pipelines->find("eye_sharpen_pp")};
  gpu_test_fault_point("teeth_eyes");
  const std::size_t pixels = std::size_t{width} * height;
  TeethEyeRecorder recorder(*context.device, image, width, height);
  if (teeth && teeth->degree > 0.0f && teeth->mask.size() == pixels)
    recorder.in_place(*pipelines.teeth, teeth->mask, "teeth_m", teeth->roi, teeth->degree);
  for (std::size_t i = 0; i < eyes.size(); ++i) {
    const EyePassInput& eye = eyes[i];
    // One mask of the wrong size skips the whole eye, even when the strength that mask serves is
    // zero.
    if (eye.white_mask.size() != pixels || eye.iris_mask.size() != pixels || eye.sharpen_mask.size() != pixels)
      continue;
    // Whites, then iris, then sharpening, so the sharpening works on the brightened pixels. A
    // strength of zero or less records nothing and uploads no mask.
    if (eye.white_degree > 0.0f)
      recorder.in_place(*pipelines.white, eye.white_mask, fmt::format("ew_m_{}", i), eye.roi, eye.white_degree);
    if (eye.iris_degree > 0.0f)
      recorder.in_place(*pipelines.iris, eye.iris_mask, fmt::format("ei_m_{}", i), eye.roi, eye.iris_degree);
    if (eye.sharpen_amount > 0.0f) recorder.sharpen(*pipelines.sharpen, eye, i);
  }
  // One submission carries all the passes recorded above, in their order.
  recorder.submit();
  return {};
}

}  // namespace engine
