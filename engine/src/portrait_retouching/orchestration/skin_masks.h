// The masks of the skin steps: the session's skin mask and face protect mask, cached in the coordinates of
// the unwarped image and carried through the Warp stage's face and hair fields on every use.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/float_grid.h"
#include "portrait_retouching/orchestration/pipeline_context.h"

namespace engine {

// The skin mask at width × height following the warp, or "无 skin_mask" without a skin segmentation, or
// the mask builder's error. A cached mask of another size is built again.
std::expected<FloatGrid, std::string> skin_mask_for_size(PipelineContext& context, uint32_t width, uint32_t height);

// The grid carried through every face field and then every hair field of the context.
FloatGrid warp_mask_through_fields(FloatGrid mask, const PipelineContext& context);

// The skin outside the faces, neither thresholded nor blurred; the context keeps the protect mask.
FloatGrid body_mask_for_skin(PipelineContext& context, const FloatGrid& skin_mask);

}  // namespace engine
