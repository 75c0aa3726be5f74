// The bridge function that cuts an AI repaint upload out of a working image: the patch JPEG, its mask PNG
// and where they lie.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "runtime/engine_error.h"

namespace engine {

// The selection (left, top, width, height in the image's pixels; a value that is not finite read as 0)
// snapped to whole pixels. With strict sizes the crop is the selection with a 16-pixel margin each side,
// rounded up to multiples of 16 and sized to what the service accepts, on a canvas padded by repeated
// edges when the image is too small; without them the crop is the selection, its long side within
// `max_long_side` (clamped to 16..3840). Errors: the preview buffer reader's, the "OGP_AI_SIZE:" codes,
// the JPEG encoder's, "encode mask png" with the cause.
std::expected<bridge::OgpAiInpaintUploadResult, EngineError> prepare_ai_inpaint_upload(
    const std::vector<uint8_t>& packed_rgba, double selection_left, double selection_top, double selection_width,
    double selection_height, uint32_t max_long_side, bool strict_sizes);

}  // namespace engine
