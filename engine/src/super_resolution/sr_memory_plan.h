// How much of the machine's available memory the enlargement may take: the band height, the tile sizes in
// trial order, the refusal of buffers that cannot fit, and which failures mean memory ran out. Every figure
// is a given value (0: the system did not report it), so the rules are tested without the machine's own.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kSrBandOverlap = 32;
inline constexpr uint32_t kSrTileOverlap = 32;
inline constexpr uint32_t kSrMinBandRows = 128;
inline constexpr uint32_t kSrMaxBandRows = 512;
inline constexpr std::array<uint32_t, 10> kSrTileSizes = {2048, 1536, 1280, 1024, 896, 768, 640, 512, 384, 256};

// Input rows of one band for a photo `width` pixels wide: 12 % of `available_bytes` over the band's cost,
// within 128..512.
uint32_t sr_band_height(uint64_t available_bytes, uint32_t width, uint32_t scale);

// All ten tile sizes, those whose cost fits 30 % of `available_bytes` first.
std::array<uint32_t, 10> sr_tile_sizes_for_memory(uint32_t scale, uint64_t available_bytes);

// Refuses a buffer of `bytes` (0: its size overflowed) that the machine cannot hold now, before it is
// allocated, naming `what` and the sizes. An unreported figure (0) refuses only an overflow.
std::expected<void, EngineError> check_buffer_fits(std::string_view what, uint64_t bytes, uint64_t available_bytes);

// Bytes of the (scale·W) × (scale·H) RGB output, 0 when the size overflows.
uint64_t sr_output_bytes(uint32_t width, uint32_t height, uint32_t scale);

// Whether a failure's text says that memory ran out; "oom" counts only as a word of its own.
bool is_out_of_memory_error(std::string_view failure_text);

}  // namespace engine
