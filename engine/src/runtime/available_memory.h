// The memory the system could give now without swapping.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

// MemAvailable of a /proc/meminfo text in bytes; 0 when the text has none.
uint64_t parse_available_memory(std::string_view meminfo);
// Read afresh on every call; 0 when the system does not report it.
uint64_t available_memory_bytes();

// The available memory in bytes, read afresh at each use; 0 when unknown. Jobs that size their buffers by
// it take the reader, so tests give the figures instead of the machine's own.
using AvailableMemoryReader = std::function<uint64_t()>;

}  // namespace engine
