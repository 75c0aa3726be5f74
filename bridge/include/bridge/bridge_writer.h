// The output buffer of one bridge message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>

#include "bridge/buffer_allocator.h"
#include "bridge/direction.h"

namespace bridge {

class Array2F32Exchange;

// A finished message whose bytes the holder now owns: release them with the allocator that made them.
struct WrittenBuffer {
  uint8_t* data = nullptr;
  int32_t capacity = 0;  // the allocated length
  int32_t size = 0;      // the bytes written
};

class BridgeWriter {
 public:
  explicit BridgeWriter(Direction direction, Array2F32Exchange* handles = nullptr,
                        const BufferAllocator& allocator = message_allocator(), int32_t initial_capacity = 64);
  ~BridgeWriter();
  BridgeWriter(const BridgeWriter&) = delete;
  BridgeWriter& operator=(const BridgeWriter&) = delete;

  Direction direction() const { return direction_; }
  size_t size() const { return static_cast<size_t>(size_); }
  std::span<const uint8_t> bytes() const { return {data_, static_cast<size_t>(size_)}; }

  void put(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    uint8_t* at = reserve_tail(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
  }

  // Appends `count` bytes for the caller to write in place, every one of them: with the default allocator they
  // hold whatever the heap held until then.
  std::span<uint8_t> put_in_place(size_t count) {
    if (count == 0) return {};
    return {reserve_tail(count), count};
  }

  template <class T>
    requires std::is_trivially_copyable_v<T>
  void put_value(const T& value) {
    uint8_t* at = reserve_tail(sizeof(T));
    std::memcpy(at, &value, sizeof(T));
  }

  // Makes room for `count` more bytes in one step. Does nothing when the message could not hold them; writing them
  // then fails with its own error.
  void reserve(size_t count) {
    if (count <= static_cast<size_t>(capacity_ - size_)) return;
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max() - size_)) return;
    grow(count);
  }

  // Fails when the message carries a handle and no exchange was given.
  Array2F32Exchange& handles() const;

  // Hands the buffer over; the writer is empty afterwards.
  WrittenBuffer release();

 private:
  // Makes room for `count` more bytes and returns where they go; the size grows by `count`.
  uint8_t* reserve_tail(size_t count) {
    if (count > static_cast<size_t>(capacity_ - size_)) grow(count);
    uint8_t* at = data_ + size_;
    size_ += static_cast<int32_t>(count);
    return at;
  }
  void grow(size_t extra);

  Direction direction_;
  Array2F32Exchange* handles_;
  const BufferAllocator* allocator_;
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t size_ = 0;
};

}  // namespace bridge
