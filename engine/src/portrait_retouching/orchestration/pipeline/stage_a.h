// Stage A of the retouch pipeline: per face, on its crop square, the flaw blend, the gray-layer smoothing
// and the neutral-gray smoothing, pasted back; then the body's flaw blend and gray-layer smoothing under
// the body mask. Gray layers are predicted once and kept in the context, so a strength change costs one
// blend pass.
#pragma once

#include <expected>
#include <optional>

#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"
#include "portrait_retouching/skin_adjustment/gray_layer.h"
#include "runtime/engine_error.h"

namespace engine {

// The new image from the context's base image (copied in a preview; taken in an export, which leaves a
// 1 × 1 black placeholder) under the clamped `params`. Writes the context's gray layers and their flaw
// strengths; an export with work to do also fills its face caches and releases its 8-bit source. Every
// failure ends the stage; layers stored before it stay.
std::expected<WorkingRgb, EngineError> run_stage_a(const RetouchParams& params, PipelineContext& context);

// Whether stage A retouches the faces under the clamped `params`; an export's stage A then has a cache for
// every face, which an export may build before it.
bool stage_a_retouches_faces(const RetouchParams& params);

// A face's region as stage A's face steps start from it: its crop, blended toward its flaw removal when
// the flaw strength is on and the removal fits the crop.
WorkingRgb flaw_blended_face_region(const RetouchParams& params, const FaceCache& face);

// The gray layer stage A smooths a face's region by, predicted on that region; nothing when the generator
// is not loaded.
std::expected<std::optional<GrayLayer>, EngineError> predict_face_gray_layer(const WorkingRgb& region);

// The photo stage A starts from: a copy of the base image in a preview; in an export the base image taken
// (made from the 8-bit source when it is empty), leaving the 1 × 1 placeholder.
WorkingRgb take_stage_a_input(PipelineContext& context);

}  // namespace engine
