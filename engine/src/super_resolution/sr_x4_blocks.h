// The ×4 model's overlapping 64 × 64 blocks joined into one tile: the model runs one block at a time (its
// slot allows no more), while the block before is added into the planes on another thread.
#pragma once

#include <expected>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "runtime/engine_error.h"
#include "super_resolution/sr_tiling.h"

namespace engine {

// The tile enlarged four times from its blocks, feathered where they overlap, joined in `planes`.
std::expected<Rgb8Image, EngineError> upscale_x4_in_blocks(SessionSlotCell& slot, const Rgb8Image& tile,
                                                          AccumulationPlanes& planes);

}  // namespace engine
