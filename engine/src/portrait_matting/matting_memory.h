// The memory guard of portrait matting: a safe budget from the machine's memory figures, and the refusal
// of photos, sheets and tiles whose estimated peak exceeds it. The figures come through MattingMemory, so
// the rules are tested with given values.
#pragma once

#include <cstdint>
#include <expected>

#include "runtime/available_memory.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kMattingMemoryCode = "PORTRAIT_MATTING_INSUFFICIENT_MEMORY";

// Bytes per photo pixel that matting and post-processing take at full resolution.
inline constexpr uint64_t kMattingBytesPerPixel = 56;

struct MattingMemory {
  AvailableMemoryReader available;  // read afresh for every budget and every refusal message
  uint64_t total = 0;
  bool gpu_on = false;
};

// The machine's own figures: MemAvailable, the physical memory and the GPU switch.
MattingMemory system_matting_memory();

// The safe budget for the figures; 512 MiB when neither is known.
uint64_t matting_memory_budget(uint64_t available, uint64_t total, bool gpu_on);

// "无效图片尺寸: {w}x{h}" for an empty photo, else the refusal beginning with the code word when
// w × h × 56 bytes exceed the budget.
std::expected<void, EngineError> check_matting_memory(uint32_t width, uint32_t height, const MattingMemory& memory);

// The print sheet's guard: the photo's matting, the paper's RGB and 8 MiB.
std::expected<void, EngineError> check_sheet_memory(uint32_t width, uint32_t height, uint32_t paper_width,
                                                    uint32_t paper_height, const MattingMemory& memory);

// The composed tile resized to tile_width × tile_height (0 counts as 1) and turned: refused, with the code
// word, when its buffers exceed the budget or their sizes overflow.
std::expected<void, EngineError> check_tile_memory(uint32_t tile_width, uint32_t tile_height,
                                                   const MattingMemory& memory);

}  // namespace engine
