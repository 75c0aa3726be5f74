// The memory the system could give now without swapping.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// MemAvailable of a /proc/meminfo text in bytes; 0 when the text has none.
uint64_t parse_available_memory(std::string_view meminfo);
// Read afresh on every call; 0 when the system does not report it.
uint64_t available_memory_bytes();

}  // namespace engine
