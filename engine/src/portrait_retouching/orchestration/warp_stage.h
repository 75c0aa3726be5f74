// The Warp stage of the retouch pipeline: face, hair and body fields built from the cached model results
// (and kept in the context while their sliders stay), applied as one GPU chain in an export or one warp per
// field, then brow thickness, the neck and the four length warps.
#pragma once

#include <expected>
#include <string>

#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// A new image of the same size; the stage itself never fails. Reads prev_params, updates the context's
// face fields, hair fields, body flow and protect mask.
std::expected<WorkingRgb, std::string> run_warp_stage(PipelineContext& context, WorkingRgb image,
                                                      const RetouchParams& params);

}  // namespace engine
