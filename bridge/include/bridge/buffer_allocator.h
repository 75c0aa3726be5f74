#pragma once

#include <cstdint>

namespace bridge {

// How a writer gets and grows its buffer. The engine writes replies into heap buffers it frees itself;
// the app writes arguments straight into buffers the engine allocated, so that they cross without a copy.
struct BufferAllocator {
  uint8_t* (*allocate)(int32_t length);
  uint8_t* (*resize)(uint8_t* buffer, int32_t old_length, int32_t new_length);
  void (*release)(uint8_t* buffer, int32_t length);
};

// malloc-based buffers: zero-filled on allocation and growth, released with free().
const BufferAllocator& heap_allocator();
// The same heap without the zero-fill, for messages whose every byte is written before they are read. Either
// allocator releases the other's buffers.
const BufferAllocator& message_allocator();

}  // namespace bridge
