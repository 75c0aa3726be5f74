/*
 * Keeps GPU buffers for reuse between jobs with the same pixel count. Taking empties the key's
 * entries and returning refills them, so a buffer is not in the pool while its taker uses it.
 * Every access holds the pool's mutex, and buffers leaving the pool are moved to locals that
 * outlive the lock.
 */
#include "gpu/buffer_pool.h"

#include <mutex>
#include <unordered_map>

#include "gpu/gpu_context.h"
#include "gpu/gpu_log.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::size_t kPooledBuffersPerKey = 3;

struct GpuBufferPool {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::vector<SharedGpuBuffer>> pooled_buffers;
  std::unordered_map<uint32_t, SharedGpuBuffer> pooled_staging;
};

GpuBufferPool& gpu_buffer_pool() {
  static NoDestructor<GpuBufferPool> pool;
  return pool.get();
}

}  // namespace

// Hands over everything under the key, so a second take before any return gets an empty result and
// must create its own buffers.
PooledBuffers buffer_pool_take(uint32_t pixel_count) {
  auto& pool = gpu_buffer_pool();
  const std::lock_guard lock(pool.mutex);
  PooledBuffers taken;
  if (auto it = pool.pooled_buffers.find(pixel_count); it != pool.pooled_buffers.end()) {
    taken.buffers = std::move(it->second);
    pool.pooled_buffers.erase(it);
  }
  if (auto it = pool.pooled_staging.find(pixel_count); it != pool.pooled_staging.end()) {
    taken.staging = std::move(it->second);
    pool.pooled_staging.erase(it);
  }
  return taken;
}

void buffer_pool_return(uint32_t pixel_count, std::vector<SharedGpuBuffer> buffers, SharedGpuBuffer staging) {
  // Released buffers are freed after the lock is let go.
  std::vector<SharedGpuBuffer> released;
  auto& pool = gpu_buffer_pool();
  const std::lock_guard lock(pool.mutex);
  // Creates the entry when the key is new. With two buffers held and three returned, one is kept
  // and two are released.
  auto& held = pool.pooled_buffers[pixel_count];
  for (SharedGpuBuffer& buffer : buffers) {
    if (held.size() >= kPooledBuffersPerKey)
      released.push_back(std::move(buffer));
    else
      held.push_back(std::move(buffer));
  }
  // An empty staging argument leaves the held one in place. For a new key the exchange yields an
  // empty handle, which is harmless to release.
  if (staging) released.push_back(std::exchange(pool.pooled_staging[pixel_count], std::move(staging)));
}

void buffer_pool_clear() {
  // The swapped-out maps live until the function ends, so their buffers are released after the
  // lock is gone.
  std::unordered_map<uint32_t, std::vector<SharedGpuBuffer>> buffers;
  std::unordered_map<uint32_t, SharedGpuBuffer> staging;
  {
    auto& pool = gpu_buffer_pool();
    const std::lock_guard lock(pool.mutex);
    buffers.swap(pool.pooled_buffers);
    staging.swap(pool.pooled_staging);
  }
  log_info(kGpuContextLogModule, "[gpu] buffer pool 已清空");
}

}  // namespace engine
