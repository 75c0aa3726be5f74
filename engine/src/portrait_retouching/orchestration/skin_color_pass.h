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

}  // namespace engine
