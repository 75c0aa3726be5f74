#include "bridge/buffer_allocator.h"

#include <cstdlib>
#include <cstring>

namespace bridge {
namespace {

// A buffer of length 0 is this address: valid and non-null, but it owns nothing.
alignas(8) uint8_t empty_buffer[1];

uint8_t* heap_allocate(int32_t length) {
  if (length < 0) return nullptr;
  if (length == 0) return empty_buffer;
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length), 1));
}

void heap_release(uint8_t* buffer, int32_t length) {
  if (length > 0) std::free(buffer);
}

uint8_t* heap_resize(uint8_t* buffer, int32_t old_length, int32_t new_length) {
  if (old_length < 0 || new_length < 0) return nullptr;
  if (old_length == 0) return heap_allocate(new_length);
  if (new_length == 0) {
    heap_release(buffer, old_length);
    return empty_buffer;
  }
  auto* resized = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(new_length)));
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

}  // namespace bridge
