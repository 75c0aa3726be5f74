#include "bridge/buffer_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace bridge {
namespace {

// A buffer of length 0 is this address: valid and non-null, but it owns nothing.
alignas(8) uint8_t empty_buffer[1];

// Large messages (a clustering result can reach hundreds of MB) are mostly fresh pages: with 4 KiB pages, faulting
// them in costs more than encoding into them. Asking for huge pages over the untouched part cuts that cost; it is
// only a hint and changes no content.
constexpr size_t huge_page_threshold = size_t{8} << 20;

void advise_huge_pages(uint8_t* begin, size_t length) {
  if (length < huge_page_threshold) return;
  constexpr uintptr_t page = 4096;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + length) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

uint8_t* heap_allocate(int32_t length) {
  if (length < 0) return nullptr;
  if (length == 0) return empty_buffer;
  auto* buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length), 1));
  if (buffer != nullptr) advise_huge_pages(buffer, static_cast<size_t>(length));
  return buffer;
}

void heap_release(uint8_t* buffer, int32_t length) {
  if (length > 0) std::free(buffer);
}

// A small buffer growing into a large message (a reply's first bytes, then a picture) moves into a fresh
// zeroed one rather than being reallocated and zero-filled: fresh pages are already zero, and they are then
// first touched by whoever fills the message (often several threads) instead of all here, one by one.
constexpr int32_t small_buffer_limit = 64 << 10;

uint8_t* grow_small_into_large(uint8_t* buffer, int32_t old_length, int32_t new_length) {
  uint8_t* grown = heap_allocate(new_length);
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, buffer, static_cast<size_t>(old_length));
  heap_release(buffer, old_length);
  return grown;
}

// A message's bytes are all written before it is read, so its buffer is not zeroed: a large reply then costs no
// pass of its own over memory the heap may already have in place (glibc serves blocks below its mmap threshold
// from its arenas, and that threshold rises to the size of any mapped block freed, a 32 MB working picture
// among them), and calloc would zero it on this thread alone.
uint8_t* message_allocate(int32_t length) {
  if (length < 0) return nullptr;
  if (length == 0) return empty_buffer;
  auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
  if (buffer != nullptr) advise_huge_pages(buffer, static_cast<size_t>(length));
  return buffer;
}

uint8_t* message_resize(uint8_t* buffer, int32_t old_length, int32_t new_length) {
  if (old_length < 0 || new_length < 0) return nullptr;
  if (old_length == 0) return message_allocate(new_length);
  if (new_length == 0) {
    heap_release(buffer, old_length);
    return empty_buffer;
  }
  auto* resized = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(new_length)));
  if (resized != nullptr && new_length > old_length) {
    advise_huge_pages(resized + old_length, static_cast<size_t>(new_length - old_length));
  }
  return resized;
}

// A message's resize, with what it adds zeroed.
uint8_t* heap_resize(uint8_t* buffer, int32_t old_length, int32_t new_length) {
  if (old_length == 0) return heap_allocate(new_length);
  if (old_length > 0 && old_length <= small_buffer_limit && new_length >= static_cast<int32_t>(huge_page_threshold)) {
    return grow_small_into_large(buffer, old_length, new_length);
  }
  uint8_t* resized = message_resize(buffer, old_length, new_length);
  if (resized != nullptr && new_length > old_length) {
    std::memset(resized + old_length, 0, static_cast<size_t>(new_length - old_length));
  }
  return resized;
}

}  // namespace

const BufferAllocator& heap_allocator() {
  static constexpr BufferAllocator allocator{heap_allocate, heap_resize, heap_release};
  return allocator;
}

const BufferAllocator& message_allocator() {
  static constexpr BufferAllocator allocator{message_allocate, message_resize, heap_release};
  return allocator;
}

}  // namespace bridge
