/*
 * Runs the skin steps one after another on the warped image, each taking the result of the one
 * before and skipped when its sliders are unset. skin_activation picks the steps once from the
 * parameters; the colour step tries the GPU first and can fall back to one of two CPU passes. An
 * error from a step ends the stage, but a GPU failure only selects the fallback. The skin masks
 * are warped through the context's face and hair fields, so the Warp stage must have updated those
 * first.
 */
#include "portrait_retouching/orchestration/skin_stage.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "gpu/gpu_context.h"
#include "portrait_retouching/eye_enhancement/eye_brightening.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/luma_unsharp.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_pixel_map.h"
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using SkinClock = std::chrono::steady_clock;

int64_t skin_ms_since(SkinClock::time_point start) {
  // The cast truncates, so a step of 0.9 ms is logged as 0.
  return std::chrono::duration_cast<std::chrono::milliseconds>(SkinClock::now() - start).count();
}

struct SkinActivation {
  bool clarity = false;
  bool preset = false;
  bool stage_b = false;
  bool teeth = false;
  bool eyes = false;
};

SkinActivation skin_activation(const RetouchParams& p) {
  SkinActivation a;
  a.clarity = p.skin_clarity_degree > 0.00001f;
  a.preset = skin_preset_active(p);
  // The degrees count only above 0, but temperature and tint count in both directions: a tint of
  // -0.3 alone is enough. An active preset also turns stage_b on, even with every other slider at
  // 0.
  a.stage_b = p.skin_brightness_degree > 0.0f || p.skin_whitening_degree > 0.0f ||
              p.skin_tone_unify_body_degree > 0.0f || skin_white_balance_set(p) || a.preset;
  a.teeth = p.teeth_whitening_degree > 0.0f;
  a.eyes = p.eye_brightening_degree > 0.0f;
  return a;
}

// The values stage_b sees: a preset takes temperature and tint after itself.
RetouchParams stage_b_params(const RetouchParams& params, bool preset) {
  // The copy leaves the caller's temperature and tint intact for apply_skin_preset. Without the
  // zeros the GPU pass, which gets no word of the preset, would apply them once and the preset
  // step a second time.
  RetouchParams values = params;
  if (preset) {
    values.skin_temperature = 0.0f;
    values.skin_tint = 0.0f;
  }
  return values;
}

// The GPU attempt; any failure sends the caller to the CPU pass without a log line.
std::expected<WorkingRgb, std::string> try_gpu_stage_b(PipelineContext& context, const WorkingRgb& image,
                                                       const RetouchParams& values) {
  const auto mask_start = SkinClock::now();
  auto skin = skin_mask_for_size(context, image.width, image.height);
  // A missing mask counts as a failed attempt too; the CPU code that follows asks for the mask
  // again and reports the error itself if it needs one.
  if (!skin) return std::unexpected(std::move(skin.error()));
  const int64_t mask_ms = skin_ms_since(mask_start);
  const auto prep_start = SkinClock::now();
  std::optional<FloatGrid> body;
  std::optional<SkinUnifyParams> unify;
  if (values.skin_tone_unify_body_degree > 0.0f) {
    body = body_mask_for_skin(context, *skin);
    // The export fallback in run_stage_b measures on the same reduced proxies, so its unification
    // parameters match the ones used here; whiten_and_brighten_skin measures at full size.
    unify = unify_body_skin_tone(context, image, *body, values.skin_tone_unify_body_degree,
                                 UnifyMeasure::proxies_1024);
  }
  const int64_t prep_ms = skin_ms_since(prep_start);
  const auto gpu_start = SkinClock::now();
  const StageBValues sliders{values.skin_brightness_degree, values.skin_whitening_degree, values.skin_temperature,
                             values.skin_tint};
  auto result = gpu_stage_b_read_back(image, *skin, body ? *body : *skin, sliders, unify);
  if (!result) return result;
  log_info(kRetouchLogModule, "[Skin] skin_mask={} ms, unify_prep={} ms, gpu_stage_b={} ms", mask_ms, prep_ms,
           skin_ms_since(gpu_start));
  return result;
}

std::expected<WorkingRgb, std::string> run_stage_b(PipelineContext& context, WorkingRgb image,
                                                   const RetouchParams& values) {
  if (gpu_context_available()) {
    // The image is lent, not moved, so it is still whole for a fallback. After a failure an export
    // takes the GPU formulas and a preview the plain CPU pass, which also serves both when there
    // is no GPU context.
    if (auto on_gpu = try_gpu_stage_b(context, image, values)) return on_gpu;
    // The preview took the GPU pass; an export that cannot keeps its formulas.
    if (context.export_mode) return skin_pass_with_gpu_formulas(context, image, values, UnifyMeasure::proxies_1024);
  }
  return whiten_and_brighten_skin(context, std::move(image), values);
}

std::expected<WorkingRgb, std::string> apply_skin_preset(PipelineContext& context, WorkingRgb image,
                                                         const RetouchParams& params) {
  auto mask = skin_mask_for_size(context, image.width, image.height);
  if (!mask) return std::unexpected(std::move(mask.error()));
  // Dereferenced without a test, so this function may only run when skin_preset_active holds,
  // which keeps the index within 1 to 8.
  const auto [target_a, target_b] = *skin_preset_target(params.skin_preset_index);
  // Pixel i is paired with mask value i, so the mask must have the image's size and pixel order.
  image = map_working_pixels(image, [&](Rgb3f pixel, std::size_t i) {
    return skin_row_kernel_a(pixel, mask->values[i], params.skin_preset_degree, target_a, target_b);
  });
  // This is where the temperature and tint held back by stage_b_params are applied, now on the
  // preset colour.
  if (!skin_white_balance_set(params)) return image;
  mask = skin_mask_for_size(context, image.width, image.height);
  if (!mask) return std::unexpected(std::move(mask.error()));
  return par_map_working_rgb(image, *mask, params.skin_temperature, params.skin_tint);
}

}  // namespace

std::expected<WorkingRgb, std::string> run_skin_stage(PipelineContext& context, WorkingRgb image,
                                                      const RetouchParams& params) {
  const auto start = SkinClock::now();
  const SkinActivation active = skin_activation(params);
  if (active.clarity) {
    auto mask = skin_mask_for_size(context, image.width, image.height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    auto sharpened = luma_unsharp_mask(image, *mask, params.skin_clarity_degree);
    if (!sharpened) return sharpened;
    image = std::move(*sharpened);
  }
  if (active.stage_b) {
    // The image is moved into the step and set again only on success; on an error the stage
    // returns at once, so the moved-from image is never read.
    auto coloured = run_stage_b(context, std::move(image), stage_b_params(params, active.preset));
    if (!coloured) return coloured;
    image = std::move(*coloured);
  }
  if (active.preset) {
    auto preset = apply_skin_preset(context, std::move(image), params);
    if (!preset) return preset;
    image = std::move(*preset);
  }
  if (active.teeth) {
    const auto teeth_start = SkinClock::now();
    // Teeth and eyes are found from the faces and not from the skin mask, so these steps also work
    // without a skin segmentation.
    auto teeth = whiten_teeth(context.inference_cache.faces, std::move(image), params.teeth_whitening_degree);
    if (!teeth) return teeth;
    image = std::move(*teeth);
    log_info(kRetouchLogModule, "[Skin] teeth={} ms", skin_ms_since(teeth_start));
  }
  if (active.eyes) {
    const auto eyes_start = SkinClock::now();
    // An export reads its own face caches, a preview the session's; face_mesh_for in the Warp
    // stage makes the same choice.
    const auto& caches = context.export_mode ? context.export_face_caches : context.inference_cache.face_caches;
    image = run_eye_brightening(context.inference_cache.faces, caches, std::move(image), params.eye_brightening_degree);
    log_info(kRetouchLogModule, "[Skin] eyes={} ms", skin_ms_since(eyes_start));
  }
  log_info(kRetouchLogModule, "[Skin] 完成: {} ms", skin_ms_since(start));
  return image;
}

}  // namespace engine
