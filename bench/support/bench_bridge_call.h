// Calling a bridge function as the app does: the encoded arguments in a buffer from engine_buffer_new,
// handed to engine_dispatch, and the one reply the call posts to a fresh port. The reply is kept as the
// engine posted it (no copy) until the caller lets it go.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"

namespace bench {

class BridgeReply {
 public:
  BridgeReply(uint8_t* bytes, intptr_t len, engine_release_fn release) : bytes_(bytes), len_(len), release_(release) {}
  ~BridgeReply();
  BridgeReply(BridgeReply&& other) noexcept;
  BridgeReply& operator=(BridgeReply&&) = delete;
  BridgeReply(const BridgeReply&) = delete;
  BridgeReply& operator=(const BridgeReply&) = delete;

  std::span<const uint8_t> bytes() const { return {bytes_, static_cast<size_t>(len_)}; }
  // A success reply starts with kind 0.
  bool succeeded() const { return len_ > 0 && bytes_[0] == 0; }

 private:
  uint8_t* bytes_;
  intptr_t len_;
  engine_release_fn release_;
};

// Stores this program's post function in the engine; call once before the first dispatch.
void install_bridge_port();

// Dispatches already encoded arguments to a fresh port and waits for the reply.
BridgeReply dispatch_bridge_call(bridge::FunctionId id, const std::vector<uint8_t>& arguments);

}  // namespace bench
