// The bridge function that prepares a user's reference photo for the outside image service.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

// Decoded by the general codec (format from the bytes, orientation not applied), fitted with
// fit_reference_size and encoded as a JPEG at quality 90, 4:2:0. Errors "decode reference image" and
// "encode reference jpeg" with the cause, and the size errors.
std::expected<std::vector<uint8_t>, EngineError> prepare_ai_inpaint_reference(const std::vector<uint8_t>& reference_bytes,
                                                                              bool strict_sizes, uint32_t max_long_side);

}  // namespace engine
