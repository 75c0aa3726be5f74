// The reading cursor over one bridge message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "bridge/bridge_error.h"
#include "bridge/direction.h"

namespace bridge {

class Array2F32Exchange;

class BridgeReader {
 public:
  // `bytes` is everything the reader may look at; a read past its end fails. The exchange is needed only
  // by messages that carry Array2F32 handles.
  BridgeReader(std::span<const uint8_t> bytes, Direction direction, Array2F32Exchange* handles = nullptr)
      : bytes_(bytes), direction_(direction), handles_(handles) {}

  Direction direction() const { return direction_; }
  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }

  // The next `count` bytes; the position moves past them.
  std::span<const uint8_t> take(size_t count) {
    if (count > remaining()) fail_unexpected_end(count);
    auto out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
  }

  template <class T>
    requires std::is_trivially_copyable_v<T>
  T take_value() {
    T value;
    std::memcpy(&value, take(sizeof(T)).data(), sizeof(T));
    return value;
  }

  // Fails when the message carries a handle and no exchange was given.
  Array2F32Exchange& handles() const;

 private:
  [[noreturn]] void fail_unexpected_end(size_t wanted) const;

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  Direction direction_;
  Array2F32Exchange* handles_;
};

}  // namespace bridge
