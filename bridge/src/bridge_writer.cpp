/*
 * Manages the growing buffer a message is written into: the constructor takes it from the
 * allocator, grow enlarges it, and release hands it to the caller and clears the fields, so the
 * destructor then has nothing to free.
 */
#include "bridge/bridge_writer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "bridge/bridge_error.h"

namespace bridge {

BridgeWriter::BridgeWriter(Direction direction, Array2F32Exchange* handles, const BufferAllocator& allocator,
                           int32_t initial_capacity)
    : direction_(direction), handles_(handles), allocator_(&allocator) {
  data_ = allocator_->allocate(initial_capacity);
  if (data_ == nullptr) throw std::bad_alloc();
  capacity_ = initial_capacity;
}

BridgeWriter::~BridgeWriter() {
  if (data_ != nullptr) allocator_->release(data_, capacity_);
}

Array2F32Exchange& BridgeWriter::handles() const {
  if (handles_ == nullptr) throw BridgeWriteError("the message carries an Array2F32 handle but no handle table was given");
  return *handles_;
}

// Doubles the buffer, or grows it to the needed length when that is larger.
void BridgeWriter::grow(size_t extra) {
  constexpr size_t max_length = std::numeric_limits<int32_t>::max();
  const size_t needed = static_cast<size_t>(size_) + extra;
  if (needed > max_length) throw BridgeWriteError("bridge message longer than 2147483647 bytes");
  // Computed in size_t, because doubling a capacity of 1 GiB or more would overflow int32 before
  // the cap applies.
  const size_t doubled = std::min(max_length, static_cast<size_t>(capacity_) * 2);
  const auto new_capacity = static_cast<int32_t>(std::max(needed, doubled));
  uint8_t* grown = allocator_->resize(data_, capacity_, new_capacity);
  // Thrown before the fields change, so data_ and capacity_ still describe the old buffer and the
  // destructor can release it.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  capacity_ = new_capacity;
}

WrittenBuffer BridgeWriter::release() {
  WrittenBuffer out{data_, capacity_, size_};
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  return out;
}

}  // namespace bridge
