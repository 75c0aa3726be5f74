/*
 * Applies the skin sliders to a working image on the CPU, in a fixed order: brightness, whitening,
 * body skin-tone unification, then temperature and tint. whiten_and_brighten_skin runs each step
 * that is set on the result of the step before, while skin_pass_with_gpu_formulas hands all the
 * values to encoded_skin_pass in one call. Both get their masks through the PipelineContext, which
 * keeps the unwarped ones, and both measure the unification with unify_body_skin_tone.
 */
#include "portrait_retouching/orchestration/skin_color_pass.h"

#include <cmath>
#include <vector>

#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/skin_adjustment/skin_brightness.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"
#include "portrait_retouching/skin_adjustment/skin_whitening.h"

namespace engine {

bool skin_preset_active(const RetouchParams& params) {
  // The unsigned subtraction tests both ends at once: index 0 wraps to a huge number and fails, 8
  // gives 7 and passes, 9 gives 8 and fails.
  return params.skin_preset_index - 1u < 8u && params.skin_preset_degree > 0.00001f;
}

bool skin_white_balance_set(const RetouchParams& params) {
  return std::fabs(params.skin_temperature) > 0.00001f || std::fabs(params.skin_tint) > 0.00001f;
}

std::optional<SkinUnifyParams> unify_body_skin_tone(const PipelineContext& context, const WorkingRgb& image,
                                                    const FloatGrid& body_mask, float degree, UnifyMeasure measure) {
  if (degree < 0.00001f) return std::nullopt;
  std::vector<FloatGrid> faces = unify_face_masks(context.inference_cache.faces, context.face_fields,
                                                  context.hair_fields, image.width, image.height);
  if (measure == UnifyMeasure::full_size) return skin_unify_params(image, faces, body_mask, degree);
  // Image, face masks and body mask are reduced together so that they still match each other; the
  // caller then applies the parameters to the full-size image.
  for (FloatGrid& face : faces) face = mask_downscale_1024(face);
  return skin_unify_params(working_rgb_downscale_1024(image), faces, mask_downscale_1024(body_mask), degree);
}

std::expected<WorkingRgb, std::string> whiten_and_brighten_skin(PipelineContext& context, WorkingRgb image,
                                                                const RetouchParams& params) {
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  if (params.skin_brightness_degree > 0.0f) {
    auto mask = skin_mask_for_size(context, width, height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    image = brighten_skin(image, std::move(*mask), params.skin_brightness_degree);
  }
  if (params.skin_whitening_degree > 0.0f) {
    // The mask of the step above was moved into brighten_skin, so this step asks again. Only a
    // first request builds the kept mask; a later one of the same size just warps a new copy.
    auto mask = skin_mask_for_size(context, width, height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    whiten_skin_in_place(image, *mask, params.skin_whitening_degree);
  }
  if (params.skin_tone_unify_body_degree > 0.0f) {
    auto mask = skin_mask_for_size(context, width, height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    const FloatGrid body = body_mask_for_skin(context, *mask);
    // Measured on the image as brightened and whitened above, so moving this step would change its
    // parameters.
    const std::optional<SkinUnifyParams> unify =
        unify_body_skin_tone(context, image, body, params.skin_tone_unify_body_degree, UnifyMeasure::full_size);
    if (unify) image = apply_body_skin_tone(image, body, *unify);
  }
  // An active preset leaves temperature and tint to apply_skin_preset, which applies them after
  // the preset colour.
  if (!skin_preset_active(params) && skin_white_balance_set(params)) {
    auto mask = skin_mask_for_size(context, width, height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    image = par_map_working_rgb(image, *mask, params.skin_temperature, params.skin_tint);
  }
  return image;
}

EncodedSkinPassValues encoded_skin_pass_values(const RetouchParams& values) {
  return {values.skin_brightness_degree, values.skin_whitening_degree, values.skin_temperature, values.skin_tint};
}

std::expected<WorkingRgb, std::string> skin_pass_with_gpu_formulas(PipelineContext& context, const WorkingRgb& image,
                                                                   const RetouchParams& values, UnifyMeasure measure) {
  auto skin = skin_mask_for_size(context, image.width, image.height);
  if (!skin) return std::unexpected(std::move(skin.error()));
  std::optional<FloatGrid> body;
  std::optional<SkinUnifyParams> unify;
  if (values.skin_tone_unify_body_degree > 0.0f) {
    body = body_mask_for_skin(context, *skin);
    unify = unify_body_skin_tone(context, image, *body, values.skin_tone_unify_body_degree, measure);
  }
  // Without unification the skin mask fills the body mask's place and unify is empty.
  return encoded_skin_pass(image, *skin, body ? *body : *skin, encoded_skin_pass_values(values), unify);
}

}  // namespace engine
