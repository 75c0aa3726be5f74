#include "ogp_psd_write/huge_buffer.h"

#include <sys/mman.h>

namespace ogp_psd {
namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kAdvisedFrom = 4 * kHugePageBytes;

}  // namespace

void reserve_room(std::vector<uint8_t>& buffer, size_t bytes) {
  const size_t total = buffer.size() + bytes;
  if (total <= buffer.capacity()) return;
  if (total < kAdvisedFrom) {
    buffer.reserve(total);
    return;
  }
  std::vector<uint8_t> room;
  room.reserve(total);
  // A hint over the whole huge pages inside the room; when refused the pages stay small.
  const auto data = reinterpret_cast<uintptr_t>(room.data());
  const uintptr_t start = (data + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const uintptr_t end = (data + total) & ~(kHugePageBytes - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  room.assign(buffer.begin(), buffer.end());
  buffer.swap(room);
}

}  // namespace ogp_psd
