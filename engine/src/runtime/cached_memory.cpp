#include "runtime/cached_memory.h"

#include <malloc.h>

#include <string_view>

#include "runtime/logging.h"

namespace engine {
namespace {

// The module name of the engine's start-up, where these lines were always logged.
constexpr std::string_view kCachedMemoryLogModule = "vexilo_ai_native::common::system";

void return_free_heap() {
  // glibc has no allocator zones: trimming every arena is the nearest equivalent.
  malloc_trim(0);
  log_info(kCachedMemoryLogModule, "已释放缓存内存");
}

}  // namespace

void trim_memory() { return_free_heap(); }

void release_cached_memory() { return_free_heap(); }

}  // namespace engine
