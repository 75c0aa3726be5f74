// The export's skin colour, teeth, eye and grading work with the image kept on the GPU: uploaded once by
// the skin colour pass, converted to the working form, brightened and whitened in place, graded, and
// read back once.
#include <chrono>
#include <vector>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/color_grading/gpu_grade_params.h"
#include "portrait_retouching/gpu/gpu_grade_passes.h"
#include "portrait_retouching/gpu/gpu_grade_timing.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

std::optional<TeethPassInput> teeth_pass(const ResidentChainInput& input) {
  // The mask becomes a span, so the pass reads the values where input.teeth keeps them and nothing
  // is copied; the input has to outlive the submission. No teeth record, or one with a null mask,
  // gives nullopt, and the chain then runs without a teeth pass.
  if (!input.teeth || input.teeth->mask == nullptr) return std::nullopt;
  return TeethPassInput{input.teeth->mask->values, input.teeth->box, input.params->teeth_whitening_degree};
}

// The GPU passes read masks of the image's size: each eye's masks are laid into such masks, kept in `laid`.
std::vector<EyePassInput> eye_passes(const ResidentChainInput& input, std::vector<bridge::Array2F32>& laid) {
  std::vector<EyePassInput> eyes;
  const uint32_t width = input.image->width;
  const uint32_t height = input.image->height;
  // Three slots an eye, six for two eyes, so no push_back below moves elements that an earlier
  // eye's spans already view.
  laid.reserve(input.eyes.size() * 3);
  for (const ResidentEyeRecord& eye : input.eyes) {
    // An eye without masks adds nothing, so the returned list can be shorter than input.eyes and
    // positions in the two lists need not match.
    if (eye.masks == nullptr) continue;
    const EyeRegionMasks& masks = *eye.masks;
    // The order white, iris, eye is what at[0], at[1] and at[2] below rely on; the eye mask ends
    // up as the sharpening mask.
    for (const bridge::Array2F32* mask : {&masks.white_mask, &masks.iris_mask, &masks.eye_mask})
      laid.push_back(photo_sized_eye_mask(masks, *mask, width, height));
    const auto at = laid.end() - 3;
    eyes.push_back(EyePassInput{at[0].values, at[1].values, at[2].values, eye.roi, eye.white, eye.iris, eye.sharpen});
  }
  return eyes;
}

std::expected<WorkingRgb, std::string> run_chain(const GpuComputeContext& context, const ResidentChainInput& input) {
  // Checked before the image is encoded and uploaded, so a context lacking one of these slots
  // costs nothing. The teeth and eye slot is checked by its own pass, and so matters only to a
  // photo that has such work.
  if (!context.has_slot("srgb01_pp") || !context.has_slot("color_grade") || !context.device)
    return std::unexpected(std::string("GPU 驻留链不可用"));
  const WorkingRgb& image = *input.image;
  const RetouchParams& params = *input.params;
  const auto chain_start = std::chrono::steady_clock::now();
  const StageBValues values{params.skin_brightness_degree, params.skin_whitening_degree, params.skin_temperature,
                            params.skin_tint};
  auto skin = gpu_stage_b(context, image, *input.skin_mask, *input.body_mask, values, input.unify);
  if (!skin) return std::unexpected(std::move(skin.error()));
  auto resident = gpu_srgb01_to_prophoto(context, std::move(skin->buffer), image.width, image.height);
  if (!resident) return std::unexpected(std::move(resident.error()));
  // Both passes are submitted without waiting, so this time covers the CPU encoding, the uploads
  // and the recording, not the end of the GPU work.
  log_info(kRetouchExecutorLogModule, "[export] stage_b+srgb01→pp GPU: {} ms", grade_ms_since(chain_start));

  const std::optional<TeethPassInput> teeth = teeth_pass(input);
  // Declared outside the pass call because the spans in eyes view these arrays until the masks are
  // uploaded.
  std::vector<bridge::Array2F32> laid_eye_masks;
  const std::vector<EyePassInput> eyes = eye_passes(input, laid_eye_masks);
  if (teeth || !eyes.empty()) {
    const auto start = std::chrono::steady_clock::now();
    auto done = gpu_teeth_eyes_passes(context, *resident, image.width, image.height, teeth, eyes);
    if (!done) return std::unexpected(std::move(done.error()));
    log_info(kRetouchExecutorLogModule, "[export] teeth/eyes GPU: {} ms", grade_ms_since(start));
  }
  // The masks, uniforms and scratch images have been submitted by now; dropping them here frees
  // memory before grading allocates its own, and only current goes on.
  resident->held.clear();

  const auto grade_start = std::chrono::steady_clock::now();
  // The grading parameters are derived from the input image on the CPU, not from the pixels the
  // skin, teeth and eye passes have changed on the GPU.
  const ColorGradeParams grade = build_color_grade_params(image, params);
  // The block and curves go up in a recording of their own, submitted before the grading passes
  // that bind them.
  GpuRecording upload(*context.device);
  SharedGpuBuffer block = upload.upload_new(pack_color_grade_block(grade), GpuBufferKind::uniform, "p_cg_u");
  SharedGpuBuffer curves =
      upload.upload_new(std::as_bytes(std::span(grade.curves)), GpuBufferKind::input_storage, "p_lut");
  upload.submit();
  auto graded = gpu_grade_passes(context, std::move(resident->current), std::move(block), std::move(curves), params,
                                 image.width, image.height);
  if (!graded) return graded;
  log_info(kRetouchExecutorLogModule, "[export] color on GPU buf: {} ms | 驻留链总计: {} ms",
           grade_ms_since(grade_start), grade_ms_since(chain_start));
  return graded;
}

}  // namespace

std::expected<WorkingRgb, std::string> gpu_resident_export_chain(const ResidentChainInput& input) {
  // The skin, conversion and teeth passes expect the context lock to be held already, so the whole
  // chain runs inside one with_gpu_context call.
  return with_gpu_context([&](const GpuComputeContext& context) { return run_chain(context, input); });
}

}  // namespace engine
