// The machine's total physical memory.
#pragma once

#include <cstdint>

namespace engine {

// Bytes; read from the system once per process (the first call logs it), then kept.
uint64_t total_physical_memory();

}  // namespace engine
