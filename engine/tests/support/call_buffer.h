// Argument buffers as the app hands them to engine_dispatch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"

namespace engine::testing {

struct CallBuffer {
  uint8_t* data;
  int32_t alloc_len;
  int32_t data_len;
};

template <class... Args>
std::vector<uint8_t> encode_arguments(const Args&... args) {
  bridge::BridgeWriter w(bridge::Direction::app_to_engine);
  (bridge::write(w, args), ...);
  return {w.bytes().begin(), w.bytes().end()};
}

// A buffer from engine_buffer_new holding the first min(alloc_len, size) bytes of `bytes`.
inline CallBuffer call_buffer(const std::vector<uint8_t>& bytes, int32_t alloc_len, int32_t data_len) {
  uint8_t* data = engine_buffer_new(alloc_len);
  const size_t copied = std::min(bytes.size(), static_cast<size_t>(alloc_len));
  if (copied != 0) std::memcpy(data, bytes.data(), copied);
  return {data, alloc_len, data_len};
}

// The buffer of a well-formed call.
inline CallBuffer call_buffer(const std::vector<uint8_t>& bytes) {
  const auto size = static_cast<int32_t>(bytes.size());
  return call_buffer(bytes, size, size);
}

}  // namespace engine::testing
