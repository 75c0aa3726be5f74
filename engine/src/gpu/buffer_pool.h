// The process-wide pool of full-image pixel buffers (pixel count × 12 bytes) and their staging buffers,
// keyed by pixel count, behind its own lock. Taken and returned under the context lock, never the
// other way round.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/gpu_buffer.h"

namespace engine {

struct PooledBuffers {
  std::vector<SharedGpuBuffer> buffers;
  SharedGpuBuffer staging;
};

// Everything held for the key, removed from the pool; nothing for an absent key.
PooledBuffers buffer_pool_take(uint32_t pixel_count);

// Keeps returned buffers up to three per key and releases the rest; a staging buffer replaces (and
// releases) the one held before.
void buffer_pool_return(uint32_t pixel_count, std::vector<SharedGpuBuffer> buffers, SharedGpuBuffer staging = {});

}  // namespace engine
