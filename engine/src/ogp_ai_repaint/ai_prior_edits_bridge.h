// The bridge function that puts earlier AI repaint patches back onto a preview buffer.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "runtime/engine_error.h"

namespace engine {

// The image brought to target width × height (a 0 read as 1) with Lanczos when its size differs, then each
// edit's patch file blended in list order, the context space being that size. An empty path is skipped; a
// path that cannot be examined is skipped with a warning. Errors: the preview buffer reader's, "read patch
// {path}" with the cause, the placement's.
std::expected<std::vector<uint8_t>, EngineError> apply_prior_ai_edits_on_packed(
    const std::vector<uint8_t>& packed_rgba, const std::vector<bridge::OgpAiInpaintPriorEdit>& edits,
    uint32_t target_width, uint32_t target_height);

}  // namespace engine
