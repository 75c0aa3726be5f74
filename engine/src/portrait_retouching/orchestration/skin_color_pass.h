// The skin colour pass on the CPU: brightness, whitening, body skin-tone unification, and skin temperature
// and tint when no preset takes them, each under the session's skin mask.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"
#include "portrait_retouching/skin_adjustment/encoded_skin_pass.h"
#include "portrait_retouching/skin_adjustment/skin_unify_params.h"

namespace engine {

// A preset index of 1..8 with a degree above 0.00001.
bool skin_preset_active(const RetouchParams& params);
// Temperature or tint above 0.00001 in magnitude.
bool skin_white_balance_set(const RetouchParams& params);

enum class UnifyMeasure { full_size, proxies_1024 };

// The unification parameters of the context's faces and the body mask (image-sized, already warped).
std::optional<SkinUnifyParams> unify_body_skin_tone(const PipelineContext& context, const WorkingRgb& image,
                                                    const FloatGrid& body_mask, float degree, UnifyMeasure measure);

// The first error of a step ends the pass.
std::expected<WorkingRgb, std::string> whiten_and_brighten_skin(PipelineContext& context, WorkingRgb image,
                                                                const RetouchParams& params);

// The same four steps with the GPU pass's formulas, on the CPU: for an export whose GPU pass failed, so
// that it keeps the look of the preview the GPU rendered. Temperature and tint are taken as given.
std::expected<WorkingRgb, std::string> skin_pass_with_gpu_formulas(PipelineContext& context, const WorkingRgb& image,
                                                                   const RetouchParams& values, UnifyMeasure measure);

EncodedSkinPassValues encoded_skin_pass_values(const RetouchParams& values);

}  // namespace engine
