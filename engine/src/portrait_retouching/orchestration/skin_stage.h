// The Skin stage of the retouch pipeline: clarity, the skin colour pass (GPU when it can, else CPU), the
// preset skin colour, teeth whitening and eye brightening, in this order, on the warped working image.
#pragma once

#include <expected>
#include <string>

#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// A new image of the same size, or the error that ends the stage. Builds the context's skin mask and face
// protect mask on first need.
std::expected<WorkingRgb, std::string> run_skin_stage(PipelineContext& context, WorkingRgb image,
                                                      const RetouchParams& params);

}  // namespace engine
