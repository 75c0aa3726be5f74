/*
 * Advises the kernel to back the aligned inner part of a buffer with huge pages.
 */
#include "runtime/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace engine {

void advise_huge_pages(void* data, size_t size) {
  // The start rounds up and the end down: 5 MiB beginning at address 1 MiB gives 2 to 6 MiB, two
  // whole pages.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePageBytes - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace engine
