// The allocation limit of the PSD code applied to the buffers of a collage export.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "runtime/engine_error.h"

namespace engine {

// count × item_bytes against the limit, as an engine error.
std::expected<void, EngineError> within_limit(uint64_t count, uint64_t item_bytes, std::string_view what);

// An 8-bit RGBA resample to to_width × to_height: its result and its vertical pass of floats over the
// source's width.
std::expected<void, EngineError> resample_within_limit(uint32_t from_width, uint32_t to_width, uint32_t to_height,
                                                       std::string_view what);

}  // namespace engine
