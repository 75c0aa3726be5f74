/*
 * Frees the argument buffer once and checks that decoding consumed exactly the message.
 */
#include "api/wire_function.h"

#include <stdexcept>

#include <fmt/format.h>

namespace engine {

std::span<const uint8_t> ArgumentBuffer::bytes() const {
  if (data_ == nullptr || alloc_len_ <= 0) return {};
  return {data_, static_cast<size_t>(alloc_len_)};
}

void ArgumentBuffer::release() noexcept {
  if (data_ == nullptr) return;
  bridge::heap_allocator().release(data_, alloc_len_);
  // Null marks the buffer as freed, so the destructor does not free it again.
  data_ = nullptr;
}

void check_arguments_used_up(const bridge::BridgeReader& reader, int32_t data_len) {
  const auto used = reader.position();
  // The sign is tested first, as a cast would turn -1 into a huge length.
  if (data_len >= 0 && static_cast<size_t>(data_len) == used) return;
  throw std::logic_error(fmt::format("assertion failed: left == right\n  left: {}\n right: {}", data_len, used));
}

}  // namespace engine
